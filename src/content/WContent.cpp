/*
 * Turns one entry of the course document into a row that can be shown, filtered and clicked. The
 * constructor reads the fields at once, while the labels of a row inside a segment wait for
 * buildWidgets, called by the segment's first opening or by setSelected. Search compares
 * lower-cased copies of the texts, so it works on a row that has no labels yet. A left click goes
 * to the course screen, which passes it on as a signal.
 */
#include "content/WContent.h"

#include "content/Links.h"
#include "content/SCourse.h"
#include "content/WSegment.h"
#include "shell/CourseDoc.h"
#include "shell/Icons.h"
#include "shell/RichText.h"
#include "shell/SafeName.h"
#include "shell/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <limits>

WContent::WContent(const QJsonObject &entry, int kind, uint number, WExam *gate, WSegment *segment,
                   SCourse *course, QWidget *parent)
    : WSearch(parent), kind(kind), id(CourseDoc::id(CourseDoc::string(entry, "_id"))), gate(gate),
      segment(segment), course(course), title(CourseDoc::string(entry, "name")),
      type(CourseDoc::string(entry, "type")), desc(CourseDoc::string(entry, "desc")), number(number),
      seconds(CourseDoc::seconds(kind, entry))
{
    // An exam takes its minutes from its settings; other rows take their seconds clamped to the
    // qint32 range, so 3000000000 becomes 2147483647 instead of wrapping. The time label uses the
    // unclamped seconds.
    duration = kind == CourseDoc::Exam ? CourseDoc::integer(CourseDoc::object(entry, "exam"), "time")
                                       : qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), seconds,
                                                               std::numeric_limits<qint32>::max()));
    searchName = title.toLower();
    searchDesc = desc.toLower();
    // Without a segment there is no later opening that would build the labels.
    if (!segment)
        buildWidgets();
}

void WContent::buildWidgets()
{
    // Reached again on each selection; a second pass would add a second set of labels.
    if (built)
        return;
    built = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 6, 15, 6);
    layout->setSpacing(0);
    buildLine();
    buildDescription();
}

void WContent::buildLine()
{
    auto *line = new QWidget(this);
    line->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *name = new QLabel(line);
    name->setObjectName("name");
    name->setTextFormat(Qt::PlainText);
    // The name is isolated from the number and the mark around it.
    const QString prefix = QString::number(number) + ". ";
    // Number and title are shortened together, then the prefix is cut off by its length: for
    // number 12 it is "12. ", so mid(4) leaves just the title for display.
    const QString elided = Theme::elide(prefix + title);
    name->setText(CourseDoc::directionMark() + prefix + SafeName::display(elided.mid(prefix.size())));
    name->setToolTip(SafeName::toolTip(title));
    row->addWidget(name);
    row->addStretch();

    if (seconds != 0) {
        auto *time = new QLabel(CourseDoc::timeLabel(seconds), line);
        time->setObjectName("time");
        time->setContentsMargins(4, 3, 4, 0);
        row->addWidget(time);
    }
    auto *icon = new QLabel(line);
    icon->setPixmap(Icons::icon(type));
    row->addWidget(icon);
    layout()->addWidget(line);
}

void WContent::buildDescription()
{
    // descLabel stays null here, which setSelected has to check.
    if (!CourseDoc::hasVisibleText(desc))
        return;
    descLabel = new QLabel(this);
    descLabel->setObjectName("desc");
    RichText(course ? course->dataFolder() : QString())
        .setLabel(descLabel, CourseDoc::descriptionHtml(desc, true, true));
    descLabel->setWordWrap(true);
    Links::attach(descLabel);
    descLabel->setContentsMargins(0, 5, 0, 0);
    descLabel->hide();
    layout()->addWidget(descLabel);
}

void WContent::setSelected(bool on)
{
    // Comes first because the row may sit in a segment that was never opened, and descLabel is
    // tested below.
    buildWidgets();
    setStyleSheet(on ? "WContent {background: " COLOR_SAND "} #name {font-weight: bold} #desc, #time, #name {color: " COLOR_DARK "}"
                     : "");
    if (descLabel)
        descLabel->setVisible(on);
    if (segment)
        segment->holdSelection(on);
}

bool WContent::search(const QString &filter)
{
    const bool visible = filter.isEmpty() || searchName.contains(filter) || searchDesc.contains(filter);
    setVisible(visible);
    return visible;
}

void WContent::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && course)
        course->openRow(this);
}
