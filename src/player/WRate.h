#pragma once
// Playback speed control: a label with the speed and a slider that appears
// while the mouse is over the control. GUI thread only.

#include <QWidget>

class QLabel;
class WSlider;

class WRate : public QWidget
{
    Q_OBJECT
public:
    explicit WRate(QWidget *parent = nullptr);

    // Sets the slider to value, or moves it by value when relative.
    void SetValue(int value, bool relative);
    int Value() const;
    // The speed shown on the label, for example "1.5x".
    void SetText(const QString &text);
    WSlider *Slider() const { return slider; }
    QLabel *Label() const { return label; }

signals:
    void Changed(int value);

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    static constexpr int NARROW = 36;   // label only
    static constexpr int WIDE = 170;    // slider and label while hovered

    WSlider *slider;
    QLabel *label;
};
