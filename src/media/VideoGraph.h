#pragma once
// The video filter graph of one open media. Owned by the Decoder thread.
//   "vin" buffer -> "vover" overlay <- "voin" buffer (overlay image)
//   GPU path: "vover" -> "vout" buffersink (YUV at decoded size)
//   CPU path: "vover" -> "vscale" scale -> "vformat" format rgb32 -> "vout"
// Size and overlay place change through filter commands, never by rebuilding.

#include <QSize>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
}

class Overlay;

class VideoGraph
{
public:
    // Slice threads of the graph on the CPU path (scaling and overlay).
    static constexpr int CPU_THREADS = 4;

    VideoGraph() = default;
    ~VideoGraph();
    VideoGraph(const VideoGraph &) = delete;
    VideoGraph &operator=(const VideoGraph &) = delete;

    // Builds the graph for the decoder and stream time base. overlayImage
    // describes "voin" (all overlay images share it). gpu and quality are the
    // settings vgpu and vquality; target is the renderer size in device pixels
    // (CPU path). Throws EX 614..632 and 716.
    void Build(const AVCodecContext *codec, AVRational timeBase, const AVFrame *overlayImage,
               QSize target, bool gpu, int quality);
    // New target size (CPU path only; nothing on the GPU path). Throws EX 702, 703.
    void SetSize(QSize target);
    // Moves the overlay. Throws EX 710, 711.
    void Place(int x, int y);
    // Lays the overlay of the frame's period over the frame and adds both to the
    // graph (references are kept). Throws EX 710..713.
    void Feed(AVFrame *frame, Overlay &overlay);
    // The filtered frame (caller owns it), or null when none is ready.
    AVFrame *Pull();
    void Free();

    bool Built() const { return graph != nullptr; }
    bool Gpu() const { return gpu; }
    // Initialisation text of an instance ("vin", "vscale", ...), empty when absent.
    QString InitText(const char *instance) const;
    bool HasInstance(const char *instance) const;

    // "neighbor", "bilinear" or "bicubic" for vquality 3, 2, other.
    static const char *ScaleFlags(int quality);

private:
    AVFilterContext *add(const char *filter, const char *name, const QString &args, int allocCode,
                         int initCode);
    void link(AVFilterContext *from, AVFilterContext *to, unsigned pad, int code);
    void command(const char *instance, const char *cmd, int value, int code);

    AVFilterGraph *graph = nullptr;
    AVFilterContext *in = nullptr;
    AVFilterContext *overlayIn = nullptr;
    AVFilterContext *out = nullptr;
    AVRational timeBase{1, 1};
    bool gpu = false;
    QStringList texts;   // "name=args" of every instance, for inspection
};
