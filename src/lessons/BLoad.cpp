/*
 * Draws a clickable caption with a spinner beside it. SetBusy drives both the spinner and the flag
 * that the release handler checks, so clicks are dropped while work is running.
 */
#include "lessons/BLoad.h"

#include "shell/WLoad.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

BLoad::BLoad(const QString &text, QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 7);
    layout->setSpacing(6);
    indicator = new WLoad(this, 12, 2, 0, QColor("#FFF"));
    indicator->hide();
    caption = new QLabel(text, this);
    layout->addStretch();
    layout->addWidget(indicator);
    layout->addWidget(caption);
    layout->addStretch();
}

void BLoad::SetBusy(bool on)
{
    busy = on;
    if (on)
        indicator->SetProgress(0);   // animates and shows
    else
        indicator->Stop();
}

// Taking the press keeps its release here (the panel's flicking would take it).
void BLoad::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}

// Clicked is emitted on release, and only for the left button; other buttons do nothing.
void BLoad::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && !busy)
        emit Clicked();
}
