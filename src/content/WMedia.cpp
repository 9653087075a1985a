/*
 * Adds to the common row what a video or audio file needs: sizes, server masks, chapter marks and
 * a context menu. The configuration and the item's sizes decide which of two files is meant, and
 * the name, the expected size and the menu all follow that choice. Clicks and the long press are
 * caught in event; opening, downloading and deleting are handed to the course screen.
 */
#include "content/WMedia.h"

#include "content/SCourse.h"
#include "shell/Config.h"
#include "shell/CourseDoc.h"
#include "shell/SafeName.h"
#include "shell/WAction.h"
#include "shell/WDialog.h"

#include <QFileInfo>
#include <QGestureEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>

WMedia::WMedia(const QJsonObject &entry, uint number, WExam *gate, WSegment *segment, SCourse *course,
               const QDir &folder, QWidget *parent)
    : WContent(entry, CourseDoc::Media, number, gate, segment, course, parent),
      audioOnly(CourseDoc::string(entry, "type") == "aud"), name(CourseDoc::string(entry, "name")),
      folder(folder)
{
    const QJsonArray sizes = CourseDoc::array(entry, "size");
    const QJsonArray masks = CourseDoc::array(entry, "cdn");
    for (int i = 0; i < 2; ++i) {
        // Index 0 is the normal file and 1 the low-complexity one, the same order expectedSize
        // relies on.
        size[i] = CourseDoc::sizeAt(sizes, i);
        cdn[i] = CourseDoc::integerAt(masks, i);
    }
    const QString img = CourseDoc::string(entry, "img");
    if (SafeName::plainName(img))
        image = img;
    for (const QJsonValue &v : CourseDoc::array(entry, "items")) {
        const QJsonObject mark = v.toObject();
        marks.append({CourseDoc::string(mark, "name"), CourseDoc::integer(mark, "time")});
    }
    grabGesture(Qt::TapAndHoldGesture);
}

bool WMedia::lowMeant() const
{
    // Asked anew on each call, so a changed setting switches name and size together. A low size of
    // 0 means the item has no such file.
    return CONFIG && CONFIG->vlow && size[1] != 0;
}

QString WMedia::fileName() const
{
    // The 12 byte id gives 24 hex digits; the "L" keeps the two variants apart in one folder.
    return QString::fromLatin1(id.toHex()) + (lowMeant() ? "L" : "") + ".lumo";
}

qint64 WMedia::expectedSize() const
{
    return size[lowMeant() ? 1 : 0];
}

QMenu *WMedia::buildMenu()
{
    const QFileInfo file(folder.filePath(fileName()));
    const qint64 held = file.exists() ? file.size() : 0;
    auto *menu = new QMenu(this);
    // popup returns while the menu is still open, so the menu deletes itself on closing; otherwise
    // each showing would leave one more child on the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A missing file counts as 0 bytes. With 1000 expected, 400 held offers both entries, 1000
    // held only the deletion.
    if (held < expectedSize()) {
        auto *add = new WAction(tr("Add to Download List"), menu);
        connect(add, &QAction::triggered, this, [this] {
            if (course)
                course->downloadRow(this);
        });
        menu->addAction(add);
    }
    if (file.exists()) {
        auto *del = new WAction(tr("Delete File"), menu);
        connect(del, &QAction::triggered, this, &WMedia::confirmDelete);
        menu->addAction(del);
    }
    // Happens when there is no file and the expected size is 0.
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void WMedia::showMenu(const QPoint &global)
{
    if (QMenu *menu = buildMenu())
        menu->popup(global);
}

void WMedia::confirmDelete()
{
    // Becomes null when the row is deleted, which a plain captured this would not show.
    QPointer<WMedia> row(this);
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Cancel"));
    dialog->addButton(tr("Delete File"), [row] {
        // The course may have been closed while the question was open.
        if (row && row->course)
            row->course->deleteRow(row);
    });
    dialog->setMessage(tr("Delete %1 File?").arg(SafeName::display(name).toHtmlEscaped()), true);
}

bool WMedia::event(QEvent *e)
{
    if (isEnabled() && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton) {
            if (course)
                course->openRow(this);
            // Handled here, the release does not reach WContent's mouseReleaseEvent, which would
            // open the row a second time.
            return true;
        }
        if (me->button() == Qt::RightButton) {
            showMenu(mapToGlobal(me->localPos().toPoint()));
            return true;
        }
    }
    if (isEnabled() && e->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(e)->gesture(Qt::TapAndHoldGesture);
        if (gesture && gesture->state() == Qt::GestureStarted) {
            showMenu(static_cast<QTapAndHoldGesture *>(gesture)->position().toPoint());
            return true;
        }
    }
    return WContent::event(e);
}
