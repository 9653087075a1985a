#include "render/RgbConvert.h"

#include "shell/Config.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {
void keepMemory(void *, uint8_t *)
{
    // The band's memory stays the caller's.
}

// A scaler from rows x width of format into "rgb32" with the method of
// quality, reading the frame's colour matrix and range as the filter graph's
// scaler does: its own matrix, its own range when it states one.
SwsContext *makeScaler(const AVFrame *in, int rows, int quality)
{
    SwsContext *sws = sws_alloc_context();
    if (!sws)
        return nullptr;
    av_opt_set_int(sws, "srcw", in->width, 0);
    av_opt_set_int(sws, "srch", rows, 0);
    av_opt_set_int(sws, "src_format", in->format, 0);
    av_opt_set_int(sws, "dstw", in->width, 0);
    av_opt_set_int(sws, "dsth", rows, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set(sws, "sws_flags", Config::ScaleMethod(quality), 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        return nullptr;
    }
    int *inverse = nullptr, *table = nullptr;
    int srcFull = 0, dstFull = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(sws, &inverse, &srcFull, &table, &dstFull, &brightness, &contrast, &saturation);
    if (in->color_range != AVCOL_RANGE_UNSPECIFIED)
        srcFull = in->color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(sws, sws_getCoefficients(in->colorspace), srcFull, table, dstFull, brightness,
                             contrast, saturation);
    return sws;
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
    sws_freeContext(lastRow);
    lastRow = nullptr;
    format = -1;
}

// The scaler converts 4:2:0 pictures of an even height on a fast path without
// filters, about four times as fast as its filtered path, which it takes for
// an odd height. Such a picture is converted as its rows but the last on the
// fast path, and its last row (which has a chroma row of its own) alone.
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
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(in->format));
    const bool splitLastRow = desc && desc->log2_chroma_h == 1 && in->height % 2 == 1 && in->height > 1
                              && !(desc->flags & AV_PIX_FMT_FLAG_PAL);
    sws = makeScaler(in, splitLastRow ? in->height - 1 : in->height, quality);
    if (splitLastRow && sws)
        lastRow = makeScaler(in, 1, quality);
    if (!sws || (splitLastRow && !lastRow)) {
        Free();
        return false;
    }
    alignment = qMax(1, int(sws_receive_slice_alignment(sws)));
    chromaShift = desc ? desc->log2_chroma_h : 0;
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
    const int mainRows = lastRow ? height - 1 : height;
    if (!sws || !in || in->width != width || in->height != height || in->format != format || !bits
        || stride < RowBytes(width) || stride > INT_MAX || top < 0 || rows <= 0 || rows > height - top
        || top % alignment != 0 || (top + rows < mainRows && rows % alignment != 0))
        return false;
    const int mainBand = qMin(top + rows, mainRows) - top;
    if (mainBand > 0 && !convertRows(in, bits, stride, top, mainBand))
        return false;
    if (top + rows == height && lastRow) {
        // The last row as a picture of one row: its luma row and its own chroma row.
        const uint8_t *src[4] = {};
        for (int plane = 0; plane < 4 && in->data[plane]; ++plane) {
            const int shift = plane == 1 || plane == 2 ? chromaShift : 0;
            src[plane] = in->data[plane] + qptrdiff((height - 1) >> shift) * in->linesize[plane];
        }
        uint8_t *dst[4] = {bits + qptrdiff(height - 1 - top) * stride};
        const int dstStride[4] = {int(stride)};
        if (sws_scale(lastRow, src, in->linesize, 0, 1, dst, dstStride) != 1)
            return false;
    }
    return true;
}

bool RgbConvert::convertRows(const AVFrame *in, uchar *bits, qsizetype stride, int top, int rows)
{
    // The scaler writes output row r at data[0] + r * linesize: the band's
    // memory stands in for rows top onwards.
    AVFrame *source = av_frame_clone(in);
    AVFrame *out = av_frame_alloc();
    int err = source && out ? 0 : AVERROR(ENOMEM);
    if (err == 0) {
        source->height = lastRow ? height - 1 : height;
        out->format = AV_PIX_FMT_RGB32;
        out->width = width;
        out->height = source->height;
        out->linesize[0] = int(stride);
        out->buf[0] = av_buffer_create(bits, size_t(stride) * size_t(rows), keepMemory, nullptr, 0);
        out->data[0] = bits - qptrdiff(top) * stride;
        err = out->buf[0] ? sws_frame_start(sws, out, source) : AVERROR(ENOMEM);
    }
    if (err >= 0) {
        err = sws_send_slice(sws, 0, unsigned(source->height));
        if (err >= 0)
            err = sws_receive_slice(sws, unsigned(top), unsigned(rows));
        sws_frame_end(sws);
    }
    av_frame_free(&out);
    av_frame_free(&source);
    return err >= 0;
}
