#pragma once
// The video filter graph of one open media. Owned by the Decoder thread.
//   "vin" buffer -> "vover" overlay <- "voin" buffer (overlay image)
//   GPU path: "vover" -> "vyuv" format yuv420p -> "vout" buffersink (YUV at decoded size)
//   CPU path: "vover" -> "vscale" scale -> "vformat" format yuv420p -> "vout"
// The CPU path scales in planar YUV; the CPU renderer turns each frame into RGB
// as it paints it (RgbConvert, a strip of rows at a time), so no frame is held
// in RGB (1.5 bytes a pixel instead of 4). Both passes have SIMD paths
// in the scaler, where one pass that scales and converts at once has none (and
// converts four times the pixels).
// Size and overlay place change through filter commands, never by rebuilding.

#include "media/FilterGraph.h"

#include <QPoint>
#include <QSize>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
}

class Overlay;

class VideoGraph : public FilterGraph
{
public:
    // Slice threads of the graph on the CPU path (scaling and conversion):
    // one per core the process may run on (its CPU affinity), at most four
    // (more threads than cores only add switches).
    static int CpuThreads();
    // The overlay blends a small image: one thread is enough.
    static constexpr int OVERLAY_THREADS = 1;

    // Builds the graph for pictures like first (its size, pixel format and
    // aspect) and the stream time base. overlayImage describes "voin" (all
    // overlay images share it). gpu and quality are the settings vgpu and
    // vquality; target is the renderer size in device pixels (CPU path).
    // Throws EX 614..632 and 716.
    void Build(const AVFrame *first, AVRational timeBase, const AVFrame *overlayImage, QSize target, bool gpu,
               int quality);
    // As above, for the pictures the decoder states it yields.
    void Build(const AVCodecContext *codec, AVRational timeBase, const AVFrame *overlayImage,
               QSize target, bool gpu, int quality);
    // New target size (CPU path only; nothing on the GPU path). Throws EX 702, 703.
    void SetSize(QSize target);
    // Moves the overlay. Throws EX 710, 711.
    void Place(int x, int y);
    // Lays the overlay of the frame's period over the frame and adds both to the
    // graph (references are kept). Throws EX 710..713.
    void Feed(AVFrame *frame, Overlay &overlay);
    void Free();

    bool Gpu() const { return gpu; }
    int Quality() const { return quality; }
    // Where the overlay was last placed (0, 0 after Build).
    QPoint Placed() const { return placed; }

private:
    void build(int width, int height, int pixelFormat, AVRational sar, AVRational timeBase,
               const AVFrame *overlayImage, QSize target, bool gpu, int quality);

    AVFilterContext *in = nullptr;
    AVFilterContext *overlayIn = nullptr;
    AVRational timeBase{1, 1};
    bool gpu = false;
    int quality = 1;
    QPoint placed;
};
