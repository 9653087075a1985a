#pragma once
// CPU video renderer: draws planar frames, already scaled by the video graph to
// the renderer's device size, turning them into RGB as it paints, a strip of
// rows at a time: no RGB copy of a whole picture is ever held, and a repaint of
// a part (a bar laid over the video) converts only the rows it needs.
// Owned by the GUI thread.

#include "render/MVideo.h"
#include "render/RgbConvert.h"

#include <QImage>
#include <QWidget>

class QRegion;

class MVideoC : public QWidget, public MVideo
{
    Q_OBJECT
public:
    // Made hidden and lowered to the bottom of parent's stacking order;
    // quality is the setting vquality (the chroma method).
    MVideoC(int quality, QWidget *parent);
    QWidget *Widget() override { return this; }

    // Rows converted and drawn at a time: small enough to stay in the
    // processor's cache between the conversion and the drawing.
    static constexpr int STRIP_ROWS = 64;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Converts the rows region covers, strip by strip, and draws them.
    bool drawRows(QPainter &p, const QRegion &region);
    // A frame of another size than the widget (a resize the graph has not
    // caught up with, a frame made for the GPU path): scaled by the painter.
    bool drawScaled(QPainter &p);
    // Converts frame rows [top, end) strip by strip and draws each at its place
    // in the widget.
    bool drawStrips(QPainter &p, int top, int end);
    // A strip for rows of the frame's width; false when there is no memory for it.
    bool makeStrip();

    RgbConvert rgb;
    const int quality;
    QImage strip;   // STRIP_ROWS rows of the frame's width, rows as long as the converter needs
};
