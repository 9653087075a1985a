/*
 * Draws the held SVG bytes afresh at each requested size; the icon's mode and state do not alter
 * the picture.
 */
#include "player/SVGIconEngine.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

SVGIconEngine::SVGIconEngine(const QByteArray &svg) : data(svg) {}

void SVGIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    QSvgRenderer renderer(data);
    renderer.render(painter, rect);
}

QPixmap SVGIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before the SVG is painted over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    return QPixmap::fromImage(image);
}

QIconEngine *SVGIconEngine::clone() const
{
    return new SVGIconEngine(data);
}
