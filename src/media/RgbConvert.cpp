/*
 * Converts planar frames to packed 32-bit RGB of the same size through a cached swscale context
 * and a cached buffer pool. Convert first has prepare match the scaler to the frame, then takes a
 * buffer from the pool, copies the frame's properties and scales into it. Both caches last from
 * call to call and are replaced only when the traits or the byte size of the input change, or
 * after Free.
 */
#include "media/RgbConvert.h"

#include "media/VideoGraph.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {
// Row alignment of the RGB pictures: the scaler's SIMD stores want it.
constexpr int ROW_ALIGN = 64;

int rowBytes(int width)
{
    // A width of 1278 needs 5112 bytes, which rounds up to 5120. The buffer size and the linesize
    // both come from here and must agree.
    return FFALIGN(width * 4, ROW_ALIGN);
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
    // Frames still in use keep their buffers: the pool's memory goes when the last of them is
    // returned. The call also nulls pool, which makes the next Convert create a new one.
    av_buffer_pool_uninit(&pool);
    poolBytes = 0;
    format = -1;
}

// A scaler for in's size, format, colour matrix and range with the quality's
// method, made again only when one of them changed. The colour details follow
// what the filter graph's scaler does: the frame's own matrix, its own range
// when it states one.
bool RgbConvert::prepare(const AVFrame *in, int quality)
{
    if (sws && in->width == width && in->height == height && in->format == format && quality == method
        && int(in->colorspace) == colorspace && int(in->color_range) == range)
        return true;
    sws_freeContext(sws);
    sws = sws_alloc_context();
    format = -1;
    if (!sws)
        return false;
    av_opt_set_int(sws, "srcw", in->width, 0);
    av_opt_set_int(sws, "srch", in->height, 0);
    av_opt_set_int(sws, "src_format", in->format, 0);
    av_opt_set_int(sws, "dstw", in->width, 0);
    av_opt_set_int(sws, "dsth", in->height, 0);
    av_opt_set_int(sws, "dst_format", AV_PIX_FMT_RGB32, 0);
    av_opt_set(sws, "sws_flags", VideoGraph::ScaleFlags(quality), 0);
    if (sws_init_context(sws, nullptr, nullptr) < 0) {
        sws_freeContext(sws);
        sws = nullptr;
        return false;
    }
    int *inverse = nullptr, *table = nullptr;
    int srcFull = 0, dstFull = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(sws, &inverse, &srcFull, &table, &dstFull, &brightness, &contrast, &saturation);
    // An unspecified range keeps the scaler's own default for the source format.
    if (in->color_range != AVCOL_RANGE_UNSPECIFIED)
        srcFull = in->color_range == AVCOL_RANGE_JPEG;
    sws_setColorspaceDetails(sws, sws_getCoefficients(in->colorspace), srcFull, table, dstFull, brightness,
                             contrast, saturation);
    // Recorded only after the setup succeeded, since the test at the top compares the next frame
    // with these values.
    width = in->width;
    height = in->height;
    format = in->format;
    method = quality;
    colorspace = int(in->colorspace);
    range = int(in->color_range);
    return true;
}

AVFrame *RgbConvert::Convert(const AVFrame *in, int quality)
{
    if (!in || in->width <= 0 || in->height <= 0 || !prepare(in, quality))
        return nullptr;
    const int bytes = rowBytes(in->width) * in->height;
    if (!pool || bytes != poolBytes) {
        av_buffer_pool_uninit(&pool);
        pool = av_buffer_pool_init(size_t(bytes), av_buffer_alloc);
        poolBytes = pool ? bytes : 0;
        if (!pool)
            return nullptr;
    }
    AVFrame *out = av_frame_alloc();
    if (!out)
        return nullptr;
    out->buf[0] = av_buffer_pool_get(pool);
    if (!out->buf[0] || av_frame_copy_props(out, in) < 0) {
        av_frame_free(&out);
        return nullptr;
    }
    out->format = AV_PIX_FMT_RGB32;
    out->width = in->width;
    out->height = in->height;
    out->data[0] = out->buf[0]->data;
    out->linesize[0] = rowBytes(in->width);
    // Must follow av_frame_copy_props, which has just copied the range and matrix of the planar
    // input.
    out->color_range = AVCOL_RANGE_JPEG;
    out->colorspace = AVCOL_SPC_RGB;
    // Fewer rows than the full height, or a negative error, counts as failure; freeing the frame
    // hands its buffer back to the pool.
    if (sws_scale(sws, in->data, in->linesize, 0, in->height, out->data, out->linesize) != in->height) {
        av_frame_free(&out);
        return nullptr;
    }
    return out;
}
