/*
 * Keeps total, position and mode, and rebuilds the whole text from them at each change or click.
 */
#include "player/LTime.h"

#include <QTime>

LTime::LTime(QWidget *parent) : QLabel("00:00:00", parent)
{
    setFixedSize(110, 18);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet("font-size: 14px");
}

void LTime::SetTotal(int seconds, const QString &clockFormat)
{
    total = seconds;
    format = clockFormat;
    Redraw();
}

void LTime::SetTime(int second)
{
    current = second;
    Redraw();
}

QString LTime::Clock(int seconds) const
{
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(format);
}

void LTime::Redraw()
{
    // With a total of 75, a position of 15 and "m:ss", this gives "-1:00/1:15" in remaining mode
    // and "0:15/1:15" otherwise.
    const QString now = remaining ? "-" + Clock(total - current) : Clock(current);
    setText(now + "/" + Clock(total));
}

void LTime::mousePressEvent(QMouseEvent *)
{
    remaining = !remaining;
    Redraw();
}
