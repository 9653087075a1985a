#pragma once
// Animated busy spinner with an optional percentage; shown while busy.
// GUI thread only.

#include <QColor>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

class WLoad : public QWidget
{
    Q_OBJECT
public:
    // background: an invalid colour means none.
    WLoad(QWidget *parent, int diameter, int penWidth, int fontPixelSize, const QColor &arcColour,
          const QColor &background = QColor());

    // p >= 1 stops and hides; otherwise animates and shows, with a percentage when p > 0.
    void SetProgress(double p);
    void Stop();
    // The percentage drawn in the middle ("35%"), empty while progress is 0 or less.
    QString Text() const;
    bool Animating() const { return animation.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void OnValue(const QVariant &value);
    QRect CentredRect() const;

    static constexpr int LOOP_MS = 2000;   // one grow-and-shrink turn of the arc

    int diameter;
    int penWidth;
    int fontPixelSize;
    QColor arcColour;
    QColor background;
    double progress = 0;
    double animated = 0;
    QRect drawRect;
    QVariantAnimation animation;
};
