/*
 * Fills the library pane with one WCourse entry per stored course and relays what happens in the
 * entries as signals of the pane. refresh() reads the rows and builds a new list, and search()
 * then only hides or shows its entries. A successful import or a deletion does not alter the list
 * here but emits Changed, so the list stays as it was until refresh() runs again.
 */
#include "library/SCourses.h"

#include "library/PackageImport.h"
#include "library/WCourse.h"
#include "shell/BButton.h"
#include "shell/CourseRows.h"
#include "shell/Database.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QSqlError>
#include <QVBoxLayout>
#include <QVariant>

namespace {
// Head buttons: icon size and square size in pixels, as for every pane head.
constexpr int HEAD_ICON = 18;
constexpr int HEAD_BUTTON = 30;
constexpr int LIST_MARGIN = 15;   // margins and spacing of the list
} // namespace

SCourses::SCourses(QWidget *parent) : WSPane(parent)
{
    back->hide();   // the library is the root screen
    title->setText(tr("Courses List"));
    addButton = new BButton("add", tr("Add Course"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    downloadsButton = new BButton("download", tr("Scheduled Downloads"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    settingsButton = new BButton("setting", tr("Settings"), HEAD_ICON, HEAD_BUTTON, 0, 0, titleRow);
    // at the end of the title row: add, downloads, settings, then search
    const int at = titleLayout->indexOf(searchButton);
    // Each insertion at the same index pushes the earlier ones to the right, so the button
    // inserted last comes first: with search at 2, add, downloads and settings end at 2, 3 and 4,
    // and search at 5.
    titleLayout->insertWidget(at, settingsButton);
    titleLayout->insertWidget(at, downloadsButton);
    titleLayout->insertWidget(at, addButton);
    connect(addButton, &QPushButton::clicked, this, &SCourses::importPackage);
}

void SCourses::importPackage()
{
    if (PackageImport::chooseAndImport(window()))
        emit Changed();
}

bool SCourses::refresh()
{
    resetSearch();
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(LIST_MARGIN, LIST_MARGIN, LIST_MARGIN, LIST_MARGIN);
    layout->setSpacing(LIST_MARGIN);
    setContent(list);

    QSqlError error;
    const QVector<CourseRow> rows = CourseRows::library(&error);
    if (Database::showError(error))
        return false;
    for (const CourseRow &row : rows)
        layout->addWidget(addCourse(row.lid, row.cid, row.path, row.info));
    // Tested before the stretch is added: the stretch counts as a layout item, so an empty library
    // would then give 1.
    if (layout->count() == 0)
        return false;
    layout->addStretch(1);
    show();
    QCoreApplication::processEvents();
    setEnabled(true);
    return true;
}

WCourse *SCourses::addCourse(const QByteArray &lid, const QByteArray &cid, const QString &path,
                             const QByteArray &info)
{
    // Text that is not a JSON object gives an empty object, so the course is still listed, with an
    // empty name.
    auto *course = new WCourse(lid, cid, path, QJsonDocument::fromJson(info).object(), content);
    connect(course, &WCourse::Open, this, &SCourses::OpenCourse);
    connect(course, &WCourse::Deleted, this, &SCourses::Changed);
    return course;
}

QList<WCourse *> SCourses::courses() const
{
    return content->findChildren<WCourse *>(QString(), Qt::FindDirectChildrenOnly);
}

void SCourses::search(const QString &filter)
{
    for (WCourse *course : courses())
        course->setVisible(filter.isEmpty() || course->name().contains(filter)
                           || course->description().contains(filter));
}
