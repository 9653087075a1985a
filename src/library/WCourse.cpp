/*
 * Shows a course as two labels and turns mouse and touch input into an Open signal or a menu whose
 * entries run the actions below. The two delete actions first ask in a dialog that does not block,
 * so their work runs later from a button callback. m_path is the working copy of the stored folder
 * and changes only together with the course's row. Deleting the files keeps the row, and deleting
 * the course removes the row without touching the files.
 */
#include "library/WCourse.h"

#include "shell/CourseDoc.h"

#include "library/CourseFiles.h"
#include "shell/Config.h"
#include "shell/CourseRows.h"
#include "shell/Hosts.h"
#include "shell/RichText.h"
#include "shell/SafeName.h"
#include "shell/SafePath.h"
#include "shell/Theme.h"
#include "shell/WAction.h"
#include "shell/WDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGestureEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTapAndHoldGesture>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// An invisible left-to-right or right-to-left mark. As the first strong character of a plain text
// it sets the base direction, so a name in another script still follows the interface; without
// CONFIG it is right-to-left.
QString directionMark() { return CONFIG && CONFIG->ltr ? QString(QChar(0x200E)) : QString(QChar(0x200F)); }
} // namespace

WCourse::WCourse(const QByteArray &lid, const QByteArray &cid, const QString &path, const QJsonObject &info,
                 QWidget *parent)
    : QWidget(parent), m_name(info.value("name").toString()), m_desc(info.value("desc").toString()),
      m_path(path), m_lid(lid), m_cid(cid), m_segment(info.value("cdn").toString())
{
    setObjectName("course");
    grabGesture(Qt::TapAndHoldGesture);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName("name");
    // The default format would guess, and could render a name that contains tags as rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setText(directionMark() + SafeName::display(Theme::elide(m_name)));
    m_nameLabel->setCursor(Qt::PointingHandCursor);
    m_nameLabel->setToolTip(SafeName::toolTip(m_name));
    layout->addWidget(m_nameLabel);

    auto *desc = new QLabel(this);
    desc->setObjectName("desc");
    desc->setFrameShape(QFrame::NoFrame);
    desc->setContentsMargins(0, 0, 0, 0);
    // Pictures of the description come only from the course's own "data" folder.
    const QString data = QDir::isAbsolutePath(m_path) ? QDir(m_path).filePath("data") : QString();
    RichText(data).setLabel(desc, CourseDoc::descriptionHtml(m_desc, true, false));
    desc->setWordWrap(true);
    layout->addWidget(desc);
}

// ---- events --------------------------------------------------------------

bool WCourse::event(QEvent *e)
{
    if (e->type() == QEvent::Gesture && isEnabled()) {
        auto *g = static_cast<QGestureEvent *>(e)->gesture(Qt::TapAndHoldGesture);
        // Only the start of the gesture opens the menu, as its later states arrive as events too.
        // Its position is already in screen coordinates, which exec() needs.
        if (g && g->state() == Qt::GestureStarted) {
            showMenu(static_cast<QTapAndHoldGesture *>(g)->position().toPoint());
            return true;
        }
    }
    return QWidget::event(e);
}

void WCourse::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit Open(m_lid, m_cid);
    else if (e->button() == Qt::RightButton)
        showMenu(e->globalPos());
    else
        QWidget::mouseReleaseEvent(e);
}

void WCourse::showMenu(const QPoint &global)
{
    QMenu *menu = buildMenu();
    menu->exec(global);
    // The menu is a child of this entry and built anew for each request, so without this the old
    // ones would pile up until the entry goes.
    menu->deleteLater();
}

QMenu *WCourse::buildMenu()
{
    auto *menu = new QMenu(this);
    // A null run marks an entry that opens a web page. The handler tells the two pages apart by
    // the untranslated key, so the test holds in every language; any further null entry would open
    // the download page.
    const struct {
        const char *key;
        void (WCourse::*run)();
    } entries[] = {
        {QT_TR_NOOP("Support Page"), nullptr},
        {QT_TR_NOOP("Download Page"), nullptr},
        {QT_TR_NOOP("Show Storage Location"), &WCourse::showStorage},
        {QT_TR_NOOP("Change Storage Location"), &WCourse::changeStorage},
        {QT_TR_NOOP("Delete Files"), &WCourse::confirmDeleteFiles},
        {QT_TR_NOOP("Delete Course"), &WCourse::confirmDeleteCourse},
    };
    for (const auto &entry : entries) {
        auto *action = new WAction(tr(entry.key), menu);
        menu->addAction(action);
        const auto run = entry.run;
        const QString key = entry.key;
        connect(action, &QAction::triggered, this, [this, run, key] {
            if (run)
                (this->*run)();
            else
                QDesktopServices::openUrl(QUrl(key == "Support Page" ? supportUrl() : downloadUrl()));
        });
    }
    return menu;
}

// ---- menu actions --------------------------------------------------------

QString WCourse::supportUrl() const
{
    return "https://" + Hosts::site() + '/' + m_lid.toHex() + '/' + m_cid.toHex();
}

QString WCourse::downloadUrl() const
{
    // The course id follows '#', so the browser keeps it to itself and requests only the part
    // before it.
    return "https://" + Hosts::site() + '/' + m_lid.toHex() + '/' + m_segment + "/#" + m_cid.toHex();
}

void WCourse::showStorage()
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(m_path)))
        return;
    // The callback holds its own copy, since the dialog can outlive this entry. The clipboard gets
    // the plain path and only the message the escaped one.
    const QString path = m_path;
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Copy"), [path] { QApplication::clipboard()->setText(path); });
    dialog->setMessage(path.toHtmlEscaped(), true);
}

void WCourse::changeStorage()
{
    const QString folder = QFileDialog::getExistingDirectory(window(), tr("Choose New Location"), m_path,
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        setPath(folder);
}

bool WCourse::setPath(const QString &folder)
{
    if (!SafePath::isCourseFolder(folder)) {
        showMessage(tr("Folder Unusable %1.").arg(folder.toHtmlEscaped()));
        return false;
    }
    // Courses keep their folder with a trailing separator; files are named after it.
    const QString path = folder.endsWith('/') ? folder : folder + '/';
    // "/media/a" is stored as "/media/a/", while "/media/a/" stays as it is. Files in the old
    // folder are not moved here.
    CourseRows::setPath(m_lid, m_cid, path);
    m_path = path;
    return true;
}

void WCourse::showMessage(const QString &text)
{
    auto *dialog = new WDialog(window());
    dialog->addButton(QCoreApplication::translate("WDialog", "Close"));
    dialog->setMessage(text, true);
}

void WCourse::confirmDeleteFiles()
{
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Cancel"));
    // The dialog belongs to the window, so a rebuilt list can destroy this entry while the
    // question is still open. The pointer is then null and the button does nothing.
    QPointer<WCourse> self(this);
    dialog->addButton(tr("Delete Files"), [self] {
        if (self)
            self->deleteFiles();
    });
    dialog->setMessage(tr("Delete %1 Files?").arg(SafeName::display(m_name).toHtmlEscaped()), true);
}

// Only what belongs to the course goes; see CourseFiles.
bool WCourse::deleteFiles()
{
    // True also when the course has no stored row, in which case nothing is deleted. The row names
    // the files, so they must be deleted before the course is.
    if (CourseFiles::deleteOwn(m_lid, m_cid, m_path))
        return true;
    showMessage(tr("Delete Refused %1.").arg(m_path.toHtmlEscaped()));
    return false;
}

void WCourse::confirmDeleteCourse()
{
    auto *dialog = new WDialog(window());
    dialog->addButton(tr("Cancel"));
    QPointer<WCourse> self(this);
    dialog->addButton(tr("Delete Course"), [self] {
        if (self)
            self->deleteCourse();
    });
    dialog->setMessage(tr("Delete %1 Course?").arg(SafeName::display(m_name).toHtmlEscaped()), true);
}

void WCourse::deleteCourse()
{
    CourseRows::remove(m_lid, m_cid);
    // Emitted from the event loop, after the dialog's callback has returned, because the list
    // rebuild that follows may destroy this entry. If the entry goes first, the timer is dropped
    // with it.
    QTimer::singleShot(1, this, &WCourse::Deleted);
}
