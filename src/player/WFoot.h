#pragma once
// Foot bar over the player area: time, title, chapter, position slider, play
// button, gain, rate and side panel button. GUI thread only.

#include "shell/WSlider.h"

#include <QFrame>
#include <QIcon>

class BButton;
class LTime;
class QLabel;
class WGain;
class WMedia;
class WRate;

class WFoot : public QFrame
{
    Q_OBJECT
public:
    explicit WFoot(QWidget *parent = nullptr);

    // A new item: the row's name, duration and chapter marks.
    void SetItem(const WMedia *item);
    // A new item: its name, duration in whole seconds and chapter marks.
    void SetItem(const QString &name, int duration, const ChapterMarks &itemMarks);
    // Playback reached second (>= 0): slider (unless dragged), time and chapter.
    void SetPosition(int second);
    void SetPlaying(bool playing);
    // The clock format for an item of that many seconds.
    static QString ClockFormat(int duration);

    bool Dragging() const { return dragging; }
    LTime *Time() const { return time; }
    QLabel *TitleLabel() const { return title; }
    QLabel *ChapterLabel() const { return chapter; }
    WSlider *Slider() const { return slider; }
    BButton *PlayButton() const { return play; }
    BButton *SideButton() const { return side; }
    WGain *Gain() const { return gain; }
    WRate *Rate() const { return rate; }

private:
    QLayout *UpperRow();
    QLayout *LowerRow();
    int MarkIndex(int second) const;
    void ShowChapter(int index);
    QString Elided(QLabel *label, const QString &text) const;

    static constexpr int TITLE_WIDTH_PX = 300;   // title and chapter are elided to this width

    bool dragging = false;
    ChapterMarks marks;
    int currentMark = -1;   // index into marks, -1: none
    QIcon playIcon{":/img/play.svg"};
    QIcon pauseIcon{":/img/pause.svg"};
    LTime *time = nullptr;
    QLabel *title = nullptr;
    QLabel *chapter = nullptr;
    WSlider *slider = nullptr;
    BButton *play = nullptr;
    WGain *gain = nullptr;
    WRate *rate = nullptr;
    BButton *side = nullptr;
};
