#include "render/RgbConvert.h"

#include "shell/Config.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
void keepMemory(void *, uint8_t *)
{
    // The band's memory stays the caller's.
}
} // namespace

RgbConvert::~RgbConvert()
{
    Free();
}

void RgbConvert::Free()
{
    sws_freeContext(sws);
    sws = nullptr;
    format = -1;
}

// The colour details follow what the filter graph's scaler does: the frame's
// own matrix, its own range when it states one.
bool RgbConvert::Prepare(const AVFrame *in, int quality)
{
    if (!in || in->width <= 0 || in->height <= 0 || !in->data[0])
        return false;
    if (sws && in->width == width && in->height == height && in->format == format && quality == method
        && int(in->colorspace) == colorspace && int(in->color_range) == range)
        return true;
    Free();
    if (!sws_isSupportedInput(AVPixelFormat(in->format)))
        return false;
    sws = sws_alloc_context();
    if (!sws)
        return false;
    av_opt_set_int(sws, "srcw", in->width, 0);
    av_opt_set_int(sws, "srch", in->height, 0);
    av_opt_set_int(sws, "src_format", in->format, 0);
    av_opt_set_int(sws, "dstw", in->width, 0);
    av_opt_set_int(sws, "dsth", in->height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set(sws, "sws_flags", Config::ScaleMethod(quality), 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        Free();
        return false;
    }
    int *inverse = nullptr, *table = nullptr;
    int srcFull = 0, dstFull = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(sws, &inverse, &srcFull, &table, &dstFull, &brightness, &contrast, &saturation);
    if (in->color_range != AVCOL_RANGE_UNSPECIFIED)
        srcFull = in->color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(sws, sws_getCoefficients(in->colorspace), srcFull, table, dstFull, brightness,
                             contrast, saturation);
    alignment = qMax(1, int(sws_receive_slice_alignment(sws)));
    width = in->width;
    height = in->height;
    format = in->format;
    method = quality;
    colorspace = int(in->colorspace);
    range = int(in->color_range);
    return true;
}

qsizetype RgbConvert::RowBytes(int width)
{
    return qsizetype(FFALIGN(qMax(width, 1), 16)) * 4;
}

bool RgbConvert::Convert(const AVFrame *in, uchar *bits, qsizetype stride, int top, int rows)
{
    if (!sws || !in || in->width != width || in->height != height || in->format != format || !bits
        || stride < RowBytes(width) || stride > INT_MAX || top < 0 || rows <= 0 || rows > height - top
        || top % alignment != 0 || (top + rows < height && rows % alignment != 0))
        return false;
    // The scaler writes output row r at data[0] + r * linesize: the band's
    // memory stands in for rows top onwards.
    AVFrame *out = av_frame_alloc();
    if (!out)
        return false;
    out->format = AV_PIX_FMT_RGB32;
    out->width = width;
    out->height = height;
    out->linesize[0] = int(stride);
    out->buf[0] = av_buffer_create(bits, size_t(stride) * size_t(rows), keepMemory, nullptr, 0);
    out->data[0] = bits - qptrdiff(top) * stride;
    int err = out->buf[0] ? sws_frame_start(sws, out, in) : AVERROR(ENOMEM);
    if (err >= 0) {
        err = sws_send_slice(sws, 0, unsigned(height));
        if (err >= 0)
            err = sws_receive_slice(sws, unsigned(top), unsigned(rows));
        sws_frame_end(sws);
    }
    av_frame_free(&out);
    return err >= 0;
}
