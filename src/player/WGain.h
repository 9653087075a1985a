#pragma once
// Gain control: a mute button whose icon shows the level, and a slider that
// appears while the mouse is over the control. GUI thread only.

#include <QByteArray>
#include <QWidget>

class BButton;
class WSlider;

class WGain : public QWidget
{
    Q_OBJECT
public:
    explicit WGain(QWidget *parent = nullptr);

    // Sets the slider to value, or moves it by value when relative.
    void SetValue(int value, bool relative);
    int Value() const;
    WSlider *Slider() const { return slider; }
    BButton *Button() const { return button; }
    // The icon's SVG text for a gain value: the inner wave's "opacity: 1;" becomes
    // value / 50, then the outer wave's "opacity: 0;" becomes (value - 50) / 50.
    static QByteArray IconText(const QByteArray &svg, int value);

signals:
    void Changed(int value);

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void UpdateIcon(int value);
    void ToggleMute();

    static constexpr int NARROW = 42;   // button only
    static constexpr int WIDE = 170;    // button and slider while hovered

    BButton *button;
    WSlider *slider;
    QByteArray svg;
};
