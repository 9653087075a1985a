/*
 * Builds the head line of a segment and turns a left click on it into folding or unfolding. The
 * segment owns the state: it swaps the arrow's picture, dims it and sets canToggle.
 */
#include "content/WSegHead.h"

#include "content/WSegment.h"
#include "shell/Icons.h"
#include "shell/SafeName.h"
#include "shell/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

WSegHead::WSegHead(const QString &name, WSegment *segment) : QWidget(segment), segment(segment)
{
    setObjectName("head");
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 15, 15, 0);
    row->setSpacing(0);

    auto *label = new QLabel(this);
    label->setObjectName("name");
    label->setTextFormat(Qt::PlainText);
    label->setText(SafeName::display(Theme::elide(name)));
    label->setToolTip(SafeName::toolTip(name));
    row->addWidget(label);
    row->addStretch();

    arrow = new QLabel(this);
    // Matches the folded state a segment starts in; setExpanded changes it.
    arrow->setPixmap(Icons::icon("uw"));
    arrowOpacity = new QGraphicsOpacityEffect(arrow);
    arrowOpacity->setOpacity(1);
    arrow->setGraphicsEffect(arrowOpacity);
    row->addWidget(arrow);
}

void WSegHead::mouseReleaseEvent(QMouseEvent *e)
{
    // Blocked while the segment holds the selected row, so a click cannot fold that row out of
    // sight.
    if (e->button() == Qt::LeftButton && canToggle)
        segment->setExpanded(!segment->expanded);
}
