#include "content/WSegment.h"

#include "content/Links.h"
#include "content/SCourse.h"
#include "content/WContent.h"
#include "content/WSegHead.h"
#include "shell/CourseDoc.h"
#include "shell/Icons.h"
#include "shell/RichText.h"
#include "shell/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Opacity of the fold arrow while the segment is held open by the selection.
constexpr qreal LOCKED_ARROW_OPACITY = 0.3;
// Opacity of the free arrow: opaque to the eye, the value the design uses.
constexpr qreal FREE_ARROW_OPACITY = 0.999;
} // namespace

WSegment::WSegment(const QString &name, const QString &desc, SCourse *course, QWidget *parent)
    : WSearch(parent), course(course)
{
    searchName = name;
    searchDesc = desc;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    head = new WSegHead(name, this);
    layout->addWidget(head);

    // The container joins the segment when it first opens: until then its rows
    // are neither laid out nor polished, so a long course shows at once.
    container = new QWidget();
    container->hide();
    containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 7, 0, 7);
    containerLayout->setSpacing(0);
    if (CourseDoc::hasVisibleText(desc)) {
        auto *label = new QLabel(container);
        label->setObjectName("desc");
        RichText(course ? course->dataFolder() : QString())
            .setLabel(label, CourseDoc::descriptionHtml(desc, false, true));
        label->setContentsMargins(15, 0, 15, 7);
        label->setWordWrap(true);
        Links::attach(label);
        containerLayout->addWidget(label);
    }
}

WSegment::~WSegment()
{
    if (container->parentWidget() != this)
        delete container;
}

void WSegment::setExpanded(bool on)
{
    if (on && container->parentWidget() != this) {
        buildRows();
        layout()->addWidget(container);
        const auto rows = container->findChildren<WContent *>(QString(), Qt::FindDirectChildrenOnly);
        for (WContent *row : rows)
            row->buildWidgets();
    }
    expanded = on;
    container->setVisible(on);
    head->arrow->setPixmap(Icons::icon(on ? "dw" : "uw"));
}

void WSegment::holdSelection(bool on)
{
    head->canToggle = !on;
    head->arrowOpacity->setOpacity(on ? LOCKED_ARROW_OPACITY : FREE_ARROW_OPACITY);
    if (on)
        setExpanded(true);
}

void WSegment::addRow(QWidget *row)
{
    containerLayout->addWidget(row);   // rows are built as children of the container
}

void WSegment::buildRows()
{
    if (course)
        course->buildSegmentRows(this);
}

bool WSegment::search(const QString &filter)
{
    buildRows();
    bool any = false;
    const auto rows = container->findChildren<WSearch *>(QString(), Qt::FindDirectChildrenOnly);
    for (WSearch *row : rows)
        any = row->search(filter) || any;
    const bool visible =
        filter.isEmpty() || any || searchName.toLower().contains(filter) || searchDesc.toLower().contains(filter);
    setVisible(visible);
    return visible;
}
