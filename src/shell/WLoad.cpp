/*
 * Paints a turning arc driven by an endlessly looping animation whose value runs from 0 to 2.
 * SetProgress() starts and shows it or, at 1 and above, stops and hides it. Each animation value
 * is stored by OnValue(), which asks for a repaint, and paintEvent() derives the arc and the text
 * from the stored state.
 */
#include "shell/WLoad.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

WLoad::WLoad(QWidget *parent, int diameter, int penWidth, int fontPixelSize, const QColor &arcColour,
             const QColor &background)
    : QWidget(parent), diameter(diameter), penWidth(penWidth), fontPixelSize(fontPixelSize),
      arcColour(arcColour), background(background)
{
    hide();
    // Half the pen lies outside the circle on either side: diameter 50 and pen 8 need 58, plus 2
    // to spare, so 60.
    setFixedSize(diameter + penWidth + 2, diameter + penWidth + 2);
    animation.setStartValue(0.0);
    animation.setEndValue(2.0);
    animation.setDuration(LOOP_MS);
    animation.setLoopCount(-1);
    connect(&animation, &QVariantAnimation::valueChanged, this, &WLoad::OnValue);
}

void WLoad::SetProgress(double p)
{
    progress = p;
    if (p >= 1) {
        Stop();
        return;
    }
    // Repeated progress reports must not restart a running animation, or the arc would jump back
    // to its start.
    if (animation.state() == QAbstractAnimation::Stopped)
        animation.start();
    drawRect = CentredRect();
    show();
    update();
}

void WLoad::Stop()
{
    animation.stop();
    hide();
}

QString WLoad::Text() const
{
    if (progress <= 0)
        return QString();
    // Rounding matters because 0.29 * 100 is slightly below 29 in floating point and would be cut
    // to 28.
    return QStringLiteral("%1%").arg(std::lround(progress * 100));
}

QRect WLoad::CentredRect() const
{
    // The circle plus its pen, centred in the widget.
    const int side = diameter + penWidth + 2;
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void WLoad::OnValue(const QVariant &value)
{
    animated = value.toDouble();
    drawRect = CentredRect();
    update(drawRect);
}

void WLoad::paintEvent(QPaintEvent *e)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background.isValid())
        painter.fillRect(e->rect(), background);
    painter.setPen(QPen(arcColour, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The arc grows from 45 to 315 degrees while turning, then shrinks while turning faster.
    const double v = animated;
    // At v = 1 both formulas give 225, and at v = 2 the turn is 720, two full circles, so the loop
    // restarts without a jump.
    const double turn = v <= 1 ? 225 * v : 225 + 495 * (v - 1);
    const double span = v <= 1 ? 45 + 270 * v : 315 - 270 * (v - 1);
    const QRect circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
    // drawArc counts in sixteenths of a degree, and negative angles run clockwise.
    painter.drawArc(circle, int(-turn * 16), int(-span * 16));
    const QString text = Text();
    if (text.isEmpty())
        return;
    painter.setPen(QPen(QColor("#FFF"), penWidth));
    QFont font = painter.font();
    font.setPixelSize(fontPixelSize);
    font.setWeight(75);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, text);
}
