#include "render/MVideoC.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

MVideoC::MVideoC(int quality, QWidget *parent)
    : QWidget(parent), quality(quality)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    lower();
}

void MVideoC::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    bool drawn = false;
    // A frame the converter cannot read (no picture, a hardware surface) is
    // not read: the renderer stays black.
    if (frame && rgb.Prepare(frame, quality)) {
        if (QSize(frame->width, frame->height) != DeviceSize())
            drawn = drawScaled(p);
        else
            drawn = drawRows(p, event->region());
    }
    if (drawn)
        MarkDrawn();
    else
        p.fillRect(rect(), Qt::black);
}

bool MVideoC::drawRows(QPainter &p, const QRegion &region)
{
    // The rows of each rectangle, in device pixels, widened to the converter's
    // alignment and merged where they touch.
    const qreal ratio = devicePixelRatioF();
    const int align = rgb.RowAlignment();
    const int rows = frame->height;
    std::vector<std::pair<int, int>> bands;
    for (const QRect &r : region) {
        int top = qBound(0, qFloor(r.top() * ratio), rows);
        int end = qBound(0, qCeil((r.bottom() + 1) * ratio), rows);
        top -= top % align;
        if (end < rows && end % align != 0)
            end = qMin(rows, end + align - end % align);
        if (end > top)
            bands.emplace_back(top, end);
    }
    std::sort(bands.begin(), bands.end());
    if (!makeStrip())
        return false;
    for (size_t i = 0; i < bands.size();) {
        const int top = bands[i].first;
        int end = bands[i].second;
        for (++i; i < bands.size() && bands[i].first <= end; ++i)
            end = qMax(end, bands[i].second);
        if (!drawStrips(p, top, end))
            return false;
    }
    return true;
}

bool MVideoC::drawScaled(QPainter &p)
{
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    return makeStrip() && drawStrips(p, 0, frame->height);
}

bool MVideoC::drawStrips(QPainter &p, int top, int end)
{
    // Frame rows to widget rows: the device pixel ratio when the frame has the
    // widget's size, the painter's scaling otherwise.
    const qreal scale = qreal(height()) / frame->height;
    for (int row = top; row < end; row += STRIP_ROWS) {
        const int count = qMin(STRIP_ROWS, end - row);
        if (!rgb.Convert(frame, strip.bits(), strip.bytesPerLine(), row, count))
            return false;
        p.drawImage(QRectF(0, row * scale, width(), count * scale), strip, QRectF(0, 0, frame->width, count));
    }
    return true;
}

bool MVideoC::makeStrip()
{
    const qsizetype bytes = RgbConvert::RowBytes(frame->width);
    if (strip.width() * 4 < bytes)
        strip = QImage(int(bytes / 4), STRIP_ROWS, QImage::Format_RGB32);
    return !strip.isNull();
}
