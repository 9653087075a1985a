#include "library/CourseFiles.h"

#include "shell/CourseDoc.h"
#include "shell/CourseRows.h"
#include "shell/SafeName.h"
#include "shell/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

namespace {
// Item identifiers are 12 bytes; media files are named by their lowercase hex.
constexpr int ID_BYTES = 12;

// Two stored paths name the same folder: equal once cleaned, or the same
// folder on disk once links are followed.
bool sameFolder(const QString &a, const QString &b)
{
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}
} // namespace

QSet<QString> CourseFiles::ownNames(const QJsonObject &info, const QJsonArray &data)
{
    QSet<QString> names;
    for (const QJsonValue &v : data) {
        // The same bytes the player names the item's files by.
        const QByteArray id = CourseDoc::id(CourseDoc::string(v.toObject(), "_id"));
        if (id.size() != ID_BYTES)
            continue;
        const QString hex = QString::fromLatin1(id.toHex());
        names.insert(hex + ".lumo");
        names.insert(hex + "L.lumo");
    }
    for (const QString &image : CourseDoc::imageNames(data))
        names.insert("data/" + image);
    const QString header = CourseDoc::string(info, "img");
    if (SafeName::plainName(header))
        names.insert("data/" + header);
    return names;
}

QSet<QString> CourseFiles::namesOfOthers(const QByteArray &lid, const QByteArray &cid, const QString &folder)
{
    QSet<QString> names;
    for (const CourseRow &row : CourseRows::all()) {
        if ((row.lid == lid && row.cid == cid) || !sameFolder(row.path, folder))
            continue;
        names += ownNames(CourseDoc::parseObject(row.info), CourseDoc::parseArray(row.data));
    }
    return names;
}

bool CourseFiles::deleteOwn(const QByteArray &lid, const QByteArray &cid, const QString &folder)
{
    const QString base = QDir::cleanPath(folder);
    if (!SafePath::isCourseFolder(folder) || QFileInfo(base + "/data").isSymLink())
        return false;
    CourseRow row;
    if (!CourseRows::find(lid, cid, &row))
        return true;   // no stored document: nothing is known to be the course's
    QSet<QString> names = ownNames(CourseDoc::parseObject(row.info), CourseDoc::parseArray(row.data));
    names -= namesOfOthers(lid, cid, folder);
    for (const QString &name : names) {
        const QString path = SafePath::resolve(base, name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            QFile::remove(path);
    }
    // rmdir removes only an empty folder.
    QDir().rmdir(base + "/data");
    QDir().rmdir(base);
    return true;
}
