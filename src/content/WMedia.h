#pragma once
// Row of a video or audio item ("vid", "aud"): file sizes, server masks,
// chapter marks and a context menu to download or delete its file.
// GUI thread only.

#include "content/WContent.h"

#include <QDir>
#include <QList>
#include <QPair>

class QMenu;

class WMedia : public WContent
{
    Q_OBJECT
public:
    WMedia(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
           const QDir &folder, QWidget *parent);

    bool audioOnly;
    qint64 size[2];   // expected bytes of the normal and the low-complexity file
    qint32 cdn[2];    // server masks of the normal and the low-complexity file
    QString name;
    QString image;    // still picture of an audio item; empty unless a plain file name
    QDir folder;      // the course storage folder
    QList<QPair<QString, int>> marks;   // chapter name and start second, in order

    // The low-complexity file is meant ("vlow" on and the item has one).
    bool lowMeant() const;
    // Name of the meant file in the course folder.
    QString fileName() const;
    qint64 expectedSize() const;
    // The context menu for the file's state on disk; null when it has no entry.
    QMenu *buildMenu();
    // Opens the context menu at a screen position (nothing when empty).
    void showMenu(const QPoint &global);
    // Asks "Delete %1 File?" and on confirmation hands the row to the screen.
    void confirmDelete();

protected:
    bool event(QEvent *e) override;
};
