#pragma once
// Icon engine that renders an SVG document held in memory, so an icon can be
// rebuilt from edited SVG text. GUI thread only.

#include <QByteArray>
#include <QIconEngine>

class SVGIconEngine : public QIconEngine
{
public:
    explicit SVGIconEngine(const QByteArray &svg);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;   // the copy shares the bytes

private:
    QByteArray data;
};
