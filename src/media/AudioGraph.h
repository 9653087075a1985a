#pragma once
// The audio filter graph of one open media: tempo without pitch change, gain,
// and conversion to the device format. Owned by the Decoder thread.
//   "ain" abuffer -> "atempo" -> "avolume" volume -> "aformat" -> "aout" abuffersink
// Tempo and gain change through filter commands, never by rebuilding.

#include "media/FilterGraph.h"

#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
}

class AudioChoice;

class AudioGraph : public FilterGraph
{
public:
    // Builds the graph for the decoder and stream time base; rate and gain are
    // the Decoder's, the output is the chosen device format. Throws EX 644..659.
    void Build(const AVCodecContext *codec, AVRational timeBase, double rate, double gain,
               const AudioChoice &device);
    // Runtime commands; throw EX 704 and 705.
    void SetTempo(double rate);
    void SetVolume(double gain);
    // Adds a decoded frame (a reference is kept by the graph); false when the
    // source refuses it (the frame is then dropped silently).
    bool Feed(AVFrame *frame);
    // Frees the graph (also done at destruction and by Build).
    void Free();

    // Number texts of the graph: up to 6 significant digits.
    static QString Number(double v);
    // (aamp + 1) x gain: amplification multiplies the whole range.
    static double Volume(double gain);

private:
    AVFilterContext *in = nullptr;
};
