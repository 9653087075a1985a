#include "render/MVideoC.h"

#include <QImage>
#include <QPainter>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

MVideoC::MVideoC(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    lower();
}

bool MVideoC::Drawable(const AVFrame *frame)
{
    // A frame from a graph built for the GPU path (YUV) would be read past its
    // plane if wrapped as RGB; such a frame is not drawn.
    return frame && frame->format == AV_PIX_FMT_RGB32 && frame->data[0] && frame->width > 0
           && frame->height > 0 && frame->linesize[0] >= frame->width * 4;
}

void MVideoC::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                     | QPainter::SmoothPixmapTransform);
    if (!Drawable(frame)) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Wraps the frame's memory; no copy.
    const QImage image(frame->data[0], frame->width, frame->height, frame->linesize[0],
                       QImage::Format_RGB32);
    p.drawImage(rect(), image);
    MarkDrawn();
}
