#pragma once
// The screen of one opened course: the course title, a search field and the
// column of segments and item rows built from the course document. One
// instance for the run, refilled for every opened course. GUI thread only.

#include "shell/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QVector>

#include "shell/CourseDoc.h"

class QVBoxLayout;
class WContent;
class WMedia;
class WSegment;

class SCourse : public WSPane
{
    Q_OBJECT
public:
    explicit SCourse(QWidget *parent = nullptr);

    // Replaces the rows with those of the course and shows the screen.
    void build(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user);

    // Called by the rows: each emits the matching signal.
    void openRow(WContent *row) { emit Open(row); }
    void downloadRow(WMedia *row) { emit Download(row); }
    void deleteRow(WMedia *row) { emit Delete(row); }

    void search(const QString &filter) override;

    // Builds the rows of a segment that has not needed them yet (its first
    // opening or search); rows of earlier segments that gate them come first.
    void buildSegmentRows(WSegment *segment);
    // Every row of the course in document order (building any still waiting).
    QList<WContent *> items();
    // The open course's "data" folder by absolute path; empty when the course
    // folder is not an absolute path (pictures of its texts then never load).
    QString dataFolder() const;

signals:
    // A row asks to be opened (the playback session decides).
    void Open(WContent *row);
    // "Add to Download List" of a media row.
    void Download(WMedia *row);
    // "Delete File" of a media row, confirmed by the user.
    void Delete(WMedia *row);
    // The previous course's rows are about to be deleted: drop pointers to them.
    void Cleared();

private:
    void buildRows();
    WContent *buildRow(int i);

    QVBoxLayout *rows = nullptr;
    // The open course, kept while rows of folded segments wait to be built.
    QDir folder;
    QJsonArray data;
    QJsonObject user;
    QVector<CourseDoc::Entry> plan;
    QVector<QWidget *> built;          // per plan entry: its segment or row, once built
    QHash<int, QVector<int>> waiting;  // segment's plan entry -> its items' plan entries
};
