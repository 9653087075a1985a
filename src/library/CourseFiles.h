#pragma once
// The files a course owns in its storage folder, and their deletion: the media
// files of the item identifiers in its stored document and the images that
// document and the course header name in "data". Whatever else a folder holds
// (another course's files, the user's own) is never touched. GUI thread only
// (database).

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

class CourseFiles
{
public:
    // File names relative to the course folder: "<id>.lumo", "<id>L.lumo" for
    // every 12-byte "_id" of the content list (as the player names them), "data/<name>" for every plain
    // image name of the list and the header.
    static QSet<QString> ownNames(const QJsonObject &info, const QJsonArray &data);

    // Deletes the course's own files from its folder, then "data" and the
    // folder when they are left empty. Files also named by another course of
    // the library that uses the same folder stay. False, with nothing deleted,
    // when the folder is not a usable course folder or its "data" is a link.
    static bool deleteOwn(const QByteArray &lid, const QByteArray &cid, const QString &folder);

private:
    static QSet<QString> namesOfOthers(const QByteArray &lid, const QByteArray &cid, const QString &folder);
};
