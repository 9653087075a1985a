#include "media/VideoGraph.h"

#include "media/EX.h"
#include "media/Overlay.h"
#include "shell/Config.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/cpu.h>
}

namespace {

// Both sources keep their own reference, and frames are taken as described at
// build time (the overlay image is re-added for every frame).
constexpr int SOURCE_FLAGS = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT;

QString bufferArgs(int width, int height, int format, AVRational sar, AVRational timeBase)
{
    return QStringLiteral("width=%1:height=%2:pix_fmt=%3:sar=%4/%5:time_base=%6/%7")
        .arg(width)
        .arg(height)
        .arg(format)
        .arg(sar.num)
        .arg(sar.den)
        .arg(timeBase.num)
        .arg(timeBase.den);
}

// Most slice threads the CPU path uses, however many cores there are.
constexpr int MAX_CPU_THREADS = 4;

} // namespace

int VideoGraph::CpuThreads()
{
    return qBound(1, av_cpu_count(), MAX_CPU_THREADS);
}

void VideoGraph::Build(const AVFrame *first, AVRational tb, const AVFrame *overlayImage, QSize target,
                       bool gpuPath, int qualityLevel)
{
    build(first->width, first->height, first->format, first->sample_aspect_ratio, tb, overlayImage, target,
          gpuPath, qualityLevel);
}

void VideoGraph::Build(const AVCodecContext *codec, AVRational tb, const AVFrame *overlayImage,
                       QSize target, bool gpuPath, int qualityLevel)
{
    build(codec->width, codec->height, codec->pix_fmt, codec->sample_aspect_ratio, tb, overlayImage, target,
          gpuPath, qualityLevel);
}

void VideoGraph::build(int width, int height, int pixelFormat, AVRational sar, AVRational tb,
                       const AVFrame *overlayImage, QSize target, bool gpuPath, int qualityLevel)
{
    // Comes before anything can throw, so a failed rebuild never leaves the previous graph in use.
    Free();
    if (!overlayImage)
        throw EX(EX::VOIN_ALLOC);   // no overlay image: "voin" cannot be described
    gpu = gpuPath;
    quality = qualityLevel;
    // Matches the x=0:y=0 the overlay filter is created with below.
    placed = QPoint();
    timeBase = tb;
    allocate(EX::VIDEO_GRAPH);
    // Threading has to be set before the first filter is added, because libavfilter reads it as
    // filters are created.
    graph->thread_type = AVFILTER_THREAD_SLICE;
    graph->nb_threads = gpu ? 1 : CpuThreads();

    in = add("buffer", "vin",
             bufferArgs(width, height, pixelFormat, sar, tb),
             EX::VIN_ALLOC, EX::VIN_INIT);
    // Shares the time base of "vin", which lets Feed copy a picture's pts to the overlay image
    // without rescaling.
    overlayIn = add("buffer", "voin",
                    bufferArgs(overlayImage->width, overlayImage->height, overlayImage->format,
                               overlayImage->sample_aspect_ratio, tb),
                    EX::VOIN_ALLOC, EX::VOIN_INIT);
    // With eval=init the position is worked out at the start and again when a command changes it,
    // not for every frame.
    AVFilterContext *over = add("overlay", "vover", QStringLiteral("x=0:y=0:eval=init"), EX::VOVER_ALLOC,
                                EX::VOVER_INIT, OVERLAY_THREADS);
    out = add("buffersink", "vout", QString(), EX::VOUT_ALLOC, EX::VOUT_INIT);
    // Pad 0 of the overlay filter is the picture underneath, pad 1 the image laid on top; swapping
    // them would put the picture over the overlay.
    link(in, over, 0, EX::VIN_LINK);
    link(overlayIn, over, 1, EX::VOIN_LINK);
    if (gpu) {
        // The GPU renderer draws three 8-bit 4:2:0 planes. Frames that come
        // otherwise (an alpha plane from VP8/VP9, two planes, 10 bits) are
        // converted here; 4:2:0 frames pass untouched.
        AVFilterContext *planes = add("format", "vyuv", QStringLiteral("pix_fmts=yuv420p|yuvj420p"),
                                      EX::VIDEO_FORMAT, EX::VFORMAT_INIT);
        link(over, planes, 0, EX::VYUV_LINK);
        link(planes, out, 0, EX::VOUT_LINK);
    } else {
        // The target is a box to fit into, not the exact output size: a 1440x1080 picture with
        // square pixels and a 1280x720 target comes out as 960x720.
        const QString fit = QStringLiteral("w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3")
                                .arg(target.width())
                                .arg(target.height())
                                .arg(QString::fromLatin1(Config::ScaleMethod(qualityLevel)));
        AVFilterContext *scale = add("scale", "vscale", fit, EX::VSCALE_ALLOC, EX::VSCALE_INIT);
        AVFilterContext *format = add("format", "vformat", QStringLiteral("pix_fmts=yuv420p"), EX::VIDEO_FORMAT,
                                      EX::VFORMAT_INIT);
        link(over, scale, 0, EX::VSCALE_LINK);
        link(scale, format, 0, EX::VFORMAT_LINK);
        link(format, out, 0, EX::VOUT_LINK);
    }
    const int err = avfilter_graph_config(graph, nullptr);
    if (err < 0)
        throw EX(EX::VIDEO_CONFIG, err);
}

void VideoGraph::SetSize(QSize target)
{
    // The GPU graph has no "vscale" filter to send the commands to.
    if (gpu)
        return;
    command("vscale", "w", QByteArray::number(target.width()), EX::VIDEO_SIZE_W);
    command("vscale", "h", QByteArray::number(target.height()), EX::VIDEO_SIZE_H);
}

void VideoGraph::Place(int x, int y)
{
    command("vover", "x", QByteArray::number(x), EX::OVERLAY_X);
    command("vover", "y", QByteArray::number(y), EX::OVERLAY_Y);
    // Stored after both commands, so when one of them throws, Placed still gives the earlier
    // position.
    placed = QPoint(x, y);
}

void VideoGraph::Feed(AVFrame *frame, Overlay &overlay)
{
    QPoint place;
    // The move comes before the frames are added, so that it counts for this picture and not only
    // for the next.
    if (overlay.Next(frame, timeBase, place))
        Place(place.x(), place.y());
    AVFrame *image = overlay.Current();
    // The overlay filter pairs its inputs by time, so the image takes the picture's pts. The same
    // image can be stamped again for the next picture because the source took its own reference,
    // with its own copy of the pts.
    image->pts = frame->pts;
    int err = av_buffersrc_add_frame_flags(overlayIn, image, SOURCE_FLAGS);
    if (err < 0)
        throw EX(EX::OVERLAY_FEED, err);
    err = av_buffersrc_add_frame_flags(in, frame, SOURCE_FLAGS);
    if (err < 0)
        throw EX(EX::VIDEO_FEED, err);
}

// in and overlayIn point at filters that belong to the graph, so they are cleared together with
// it.
void VideoGraph::Free()
{
    release();
    in = overlayIn = nullptr;
}

