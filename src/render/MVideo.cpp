/*
 * Keeps one owned frame and its accounting for both renderers, and works out where a video fits.
 * SetFrame stores a frame and asks for a repaint; the subclass paints it later and calls
 * MarkDrawn.
 */
#include "render/MVideo.h"

#include "render/MVideoC.h"
#include "render/MVideoG.h"

#include <QWidget>
#include <QtMath>

extern "C" {
#include <libavutil/frame.h>
}

MVideo::~MVideo()
{
    av_frame_free(&frame);
}

void MVideo::SetGeometry(QPoint position, QSize size)
{
    QWidget *w = Widget();
    w->move(position);
    w->setFixedSize(size);
}

void MVideo::Show(int width, int height)
{
    QWidget *w = Widget();
    if (width == 0) {
        w->hide();
        return;
    }
    // Drops the previous video's last frame so that it is not painted at the new size.
    av_frame_free(&frame);
    videoSize = QSize(width, height);
    w->show();
    w->update();
}

void MVideo::SetFrame(AVFrame *next)
{
    // Must run before the frame is swapped. A null next also counts an undrawn frame as replaced.
    if (frame && !drawn)
        ++replaced;
    if (next)
        ++received;
    av_frame_free(&frame);
    frame = next;
    drawn = false;
    Widget()->update();
}

void MVideo::MarkDrawn()
{
    // Repaints of the same frame count once.
    if (frame && !drawn)
        ++drawnCount;
    drawn = true;
}

QSize MVideo::DeviceSize()
{
    QWidget *w = Widget();
    const qreal ratio = w->devicePixelRatioF();
    return QSize(qRound(w->width() * ratio), qRound(w->height() * ratio));
}

MVideo *MVideo::Create(bool gpu, int quality, QWidget *parent)
{
    if (gpu)
        return new MVideoG(quality, parent);
    return new MVideoC(quality, parent);
}

namespace {
// a * b / c rounded to the nearest integer, halves up (c > 0).
int scaledRound(qint64 a, qint64 b, qint64 c)
{
    return static_cast<int>((2 * a * b + c) / (2 * c));
}
} // namespace

QRect MVideo::Placement(QSize video, QSize area)
{
    const int W = area.width(), H = area.height();
    // A video without a size (an audio item, or before the first Started) fills
    // the area instead of dividing by zero.
    if (video.width() <= 0 || video.height() <= 0 || W <= 0 || H <= 0)
        return QRect(0, 0, qMax(W, 0), qMax(H, 0));
    // 1920x1080 in 800x600 gives fitH 450, so the result is 800x450 at y 75. In 800x400, 400 is
    // below 450, so fitW 711 is used at x 44.
    const int fitW = scaledRound(H, video.width(), video.height());
    const int fitH = scaledRound(W, video.height(), video.width());
    if (H < fitH)
        return QRect((W - fitW) / 2, 0, fitW, H);
    return QRect(0, (H - fitH) / 2, W, fitH);
}
