/*
 * Lays out the foot bar and keeps its slider, clock and chapter label in step with playback.
 * SetItem sets the range, marks and clock format that later SetPosition calls rely on. During a
 * drag, position updates leave the slider to the user but still move the clock and the chapter.
 * Slider changes made by SetItem and SetPosition are silent, so its signals are kept for other
 * causes.
 */
#include "player/WFoot.h"

#include "content/WMedia.h"
#include "player/LTime.h"
#include "player/WGain.h"
#include "player/WRate.h"
#include "shell/BButton.h"
#include "shell/SafeName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QChar LRM(0x200E);   // keeps Latin names left-to-right in any interface
}

WFoot::WFoot(QWidget *parent) : QFrame(parent)
{
    setFixedHeight(125);
    setStyleSheet("WFoot {background: QLinearGradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                  "stop: 0 rgba(0, 0, 0, 0), stop: 1 rgba(0, 0, 0, 0.8));}");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addLayout(UpperRow());
    slider = new WSlider(0, 0, 0, this);
    slider->SetDownloaded(0);
    // With tracking off, a drag changes the slider's value on release, not at each step on the
    // way.
    slider->setTracking(false);
    column->addWidget(slider);
    column->addLayout(LowerRow());
    connect(slider, &WSlider::sliderPressed, this, [this] { dragging = true; });
    connect(slider, &WSlider::sliderReleased, this, [this] { dragging = false; });
}

QLayout *WFoot::UpperRow()
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(10, 0, 10, 5);
    time = new LTime(this);
    row->addWidget(time, 0, Qt::AlignBottom);
    auto *names = new QVBoxLayout();
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    // Item and chapter names come from the course document: plain text.
    title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet("font-size: 17px; font-weight: bold");
    chapter = new QLabel(this);
    chapter->setTextFormat(Qt::PlainText);
    chapter->setStyleSheet("font-size: 13px; font-weight: bold");
    chapter->hide();
    names->addWidget(title);
    names->addWidget(chapter);
    row->addLayout(names);
    return row;
}

QLayout *WFoot::LowerRow()
{
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    play = new BButton("play", tr("Play/Pause"), 20, 42, 42, 14, this);
    gain = new WGain(this);
    rate = new WRate(this);
    side = new BButton("side_on", tr("Open Sidebar"), 22, 42, 0, 14, this);
    row->addWidget(play);
    row->addWidget(gain);
    row->addStretch();
    row->addWidget(rate);
    row->addSpacing(5);
    row->addWidget(side);
    return row;
}

// Picks the shortest format that still holds the whole duration: 59 gives "ss", 60 gives "m:ss",
// 600 gives "mm:ss" and 3600 gives "h:mm:ss".
QString WFoot::ClockFormat(int duration)
{
    if (duration < 60)
        return "ss";
    if (duration < 600)
        return "m:ss";
    if (duration < 3600)
        return "mm:ss";
    return "h:mm:ss";
}

QString WFoot::Elided(QLabel *label, const QString &text) const
{
    label->ensurePolished();   // the style sheet's font decides the width
    return LRM + SafeName::display(label->fontMetrics().elidedText(text, Qt::ElideRight, TITLE_WIDTH_PX));
}

void WFoot::SetItem(const WMedia *item)
{
    SetItem(item->name, item->duration, item->marks);
}

void WFoot::SetItem(const QString &name, int duration, const ChapterMarks &itemMarks)
{
    marks = itemMarks;
    {
        // Without the blocker the new range and the reset to 0 could emit valueChanged, which a
        // listener could not tell from a move by the user.
        const QSignalBlocker blocker(slider);
        slider->setRange(0, duration);
        slider->setValue(0);
        slider->SetDownloaded(0);
        // The slider gets the address of the member copy, not of the caller's marks, which may be
        // gone after this call.
        slider->SetMarks(&marks);
    }
    title->setText(Elided(title, name));
    chapter->hide();
    // Without this reset, a chapter of the new item with the same index as the last one shown
    // would be taken as already displayed and stay hidden.
    currentMark = -1;
    time->SetTotal(duration, ClockFormat(duration));
}

// Relies on marks sorted by second, since the scan stops at the first later one. With marks at 0,
// 60 and 120, second 75 gives 1. Before the first mark, or without marks, the result is -1.
int WFoot::MarkIndex(int second) const
{
    int index = -1;
    for (int i = 0; i < marks.size() && marks.at(i).second <= second; ++i)
        index = i;
    return index;
}

void WFoot::ShowChapter(int index)
{
    if (index < 0) {
        // Forget the mark too, so that coming back to it shows the label again.
        chapter->hide();
        currentMark = -1;
        return;
    }
    // Each position update comes through here, so an unchanged chapter is not elided and set
    // again.
    if (index == currentMark)
        return;
    currentMark = index;
    chapter->setText(Elided(chapter, marks.at(index).first));
    chapter->show();
}

void WFoot::SetPosition(int second)
{
    if (!dragging) {
        const QSignalBlocker blocker(slider);
        slider->setValue(second);
    }
    time->SetTime(second);
    ShowChapter(MarkIndex(second));
}

void WFoot::SetPlaying(bool playing)
{
    play->setIcon(playing ? pauseIcon : playIcon);
}
