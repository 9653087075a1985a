/*
 * Fills the course pane with the segments and rows of one course. build() stores the course data,
 * and buildRows() turns it into a plan whose indexes are shared by the built and waiting
 * containers. Segments and rows outside them are created at once, while the rows inside a segment
 * wait for buildSegmentRows(). A caller that needs every row uses items(), which first builds
 * those still waiting.
 */
#include "content/SCourse.h"

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSegment.h"
#include "content/WText.h"
#include "shell/CourseDoc.h"
#include "shell/SafeName.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

SCourse::SCourse(QWidget *parent) : WSPane(parent)
{
    // Rows travel in signals (queued connections and spies need the types).
    qRegisterMetaType<WContent *>("WContent*");
    qRegisterMetaType<WMedia *>("WMedia*");
}

void SCourse::build(const QDir &folder, const QJsonObject &info, const QJsonArray &data, const QJsonObject &user)
{
    emit Cleared();
    auto *widget = new QWidget();
    rows = new QVBoxLayout(widget);
    rows->setSpacing(0);
    rows->setContentsMargins(0, 0, 0, 10);
    // Comes before buildRows(), which uses content as the parent of the new widgets.
    setContent(widget);
    title->setText(SafeName::display(Theme::elide(CourseDoc::string(info, "name"))));
    this->folder = folder;
    this->data = data;
    this->user = user;
    buildRows();
    rows->addStretch();
    show();
}

void SCourse::buildRows()
{
    plan = CourseDoc::plan(data);
    // Runs parallel to plan; null means that the row has not been built yet.
    built = QVector<QWidget *>(plan.size(), nullptr);
    waiting.clear();
    for (int i = 0; i < plan.size(); ++i) {
        const CourseDoc::Entry &e = plan[i];
        if (e.segment) {
            const QJsonObject entry = data.at(e.index).toObject();
            auto *segment = new WSegment(CourseDoc::string(entry, "name"), CourseDoc::string(entry, "desc"), this,
                                         content);
            // Lets buildSegmentRows() find the segment's entries in waiting.
            segment->setProperty("plan", i);
            rows->addWidget(segment);
            built[i] = segment;
        } else if (e.parent >= 0) {
            waiting[e.parent].append(i);   // built when the segment first needs them
        } else {
            rows->addWidget(buildRow(i));
        }
    }
}

void SCourse::buildSegmentRows(WSegment *segment)
{
    // A segment of a course replaced since is left alone.
    if (segment->parentWidget() != content)
        return;
    // take() also removes the list, so a second call for the same segment finds nothing and adds
    // no row twice.
    const QVector<int> items = waiting.take(segment->property("plan").toInt());
    for (int i : items) {
        const int gate = plan[i].gate;
        // The exam that gates a row may sit in another segment whose rows are still waiting. If
        // row 7 depends on exam 3 in segment 1, segment 1 is filled first, so that buildRow() gets
        // the exam and not null.
        if (gate >= 0 && !built[gate])
            buildSegmentRows(static_cast<WSegment *>(built[plan[gate].parent]));
        segment->addRow(buildRow(i));
    }
}

// Expects the row's segment, and a gate inside a segment, to be built already, as it takes both
// pointers from built.
WContent *SCourse::buildRow(int i)
{
    const CourseDoc::Entry &e = plan[i];
    const QJsonObject entry = data.at(e.index).toObject();
    auto *segment = e.parent >= 0 ? static_cast<WSegment *>(built[e.parent]) : nullptr;
    auto *gate = e.gate >= 0 ? static_cast<WExam *>(built[e.gate]) : nullptr;
    QWidget *parent = segment ? segment->container : content;
    WContent *row = nullptr;
    if (e.kind == CourseDoc::Media)
        row = new WMedia(entry, e.number, gate, segment, this, folder, parent);
    else if (e.kind == CourseDoc::Text)
        row = new WText(entry, e.number, gate, segment, this, folder, parent);
    else
        row = new WExam(entry, e.number, gate, segment, this, CourseDoc::passed(user, CourseDoc::string(entry, "_id")),
                        parent);
    built[i] = row;
    return row;
}

QList<WContent *> SCourse::items()
{
    QList<WContent *> out;
    for (int i = 0; i < plan.size(); ++i) {
        if (plan[i].segment)
            buildSegmentRows(static_cast<WSegment *>(built[i]));
    }
    // Follows the plan's order; the cast leaves out widgets that are not rows.
    for (QWidget *w : built) {
        if (auto *row = qobject_cast<WContent *>(w))
            out << row;
    }
    return out;
}

void SCourse::search(const QString &filter)
{
    const auto children = content->findChildren<WSearch *>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch *child : children)
        child->search(filter);
}

QString SCourse::dataFolder() const
{
    // A default QDir has the relative path ".", so before a course is set the result is an empty
    // string.
    return QDir::isAbsolutePath(folder.path()) ? folder.filePath("data") : QString();
}
