/*
 * Lays out a pane as a fixed head above a scroll area. The constructor builds the parts that
 * derived panes extend through the public layouts, and setContent() later swaps the scrolled
 * widget. Dragging with the left mouse button scrolls the content.
 */
#include "shell/WPane.h"

#include "shell/BButton.h"
#include "shell/Config.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

WPane::WPane(QWidget *parent) : QWidget(parent)
{
    hide();
    paneLayout = new QVBoxLayout(this);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);

    auto *head = new QFrame(this);
    head->setObjectName("SHead");
    headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(10, 14, 10, 16);
    titleRow = new QWidget(head);
    headLayout->addWidget(titleRow);
    titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);

    // Without a CONFIG the pane takes the right-to-left arrow. The choice is made once, so a later
    // change of direction does not reach an existing pane.
    const bool ltr = CONFIG && CONFIG->ltr;
    back = new BButton(ltr ? "a1l" : "a1r", tr("Back to Courses"), 18, 30, 0, 0, titleRow);
    title = new QLabel(titleRow);
    title->setTextFormat(Qt::PlainText);   // titles may be names from outside
    title->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(back);
    titleLayout->addSpacing(3);
    titleLayout->addWidget(title);
    // The stretch keeps the arrow and title together; widgets appended later, such as the search
    // button of WSPane, land at the far end.
    titleLayout->addStretch();
    paneLayout->addWidget(head);

    scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    content = new QWidget();
    scroll->setWidget(content);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    // The properties come as a copy, so the changes count only once they are set back below.
    QScrollerProperties props = QScroller::scroller(scroll->viewport())->scrollerProperties();
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    QScroller::scroller(scroll->viewport())->setScrollerProperties(props);
    paneLayout->addWidget(scroll);
}

void WPane::setContent(QWidget *widget)
{
    // setWidget() would delete the previous content at once. Taking it out first allows a deferred
    // deletion, so content can be replaced from one of its own handlers. The widget passed in must
    // not be the current content.
    QWidget *old = scroll->takeWidget();
    if (old)
        old->deleteLater();
    content = widget;
    scroll->setWidget(widget);
}
