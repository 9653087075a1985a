#include "media/AudioGraph.h"

#include "media/AudioChoice.h"
#include "media/EX.h"
#include "shell/Config.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// Digits of the tempo and volume texts: enough for any slider position.
constexpr int NUMBER_DIGITS = 6;
// Sample rates sound is made at. A file may state any other: the tempo
// filter's window is a 24th of a second of samples, and below 24 Hz FFmpeg
// stops the program on its own check instead of refusing the rate.
constexpr int MIN_SAMPLE_RATE = 1000;
constexpr int MAX_SAMPLE_RATE = 768000;

// The decoder's channel layout mask; a stream without a named layout gets the
// usual layout of its channel count, so that "ain" can be described.
quint64 layoutMask(const AVCodecContext *codec)
{
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        return codec->ch_layout.u.mask;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, codec->ch_layout.nb_channels);
    const quint64 mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

} // namespace

QString AudioGraph::Number(double v)
{
    return QString::number(v, 'g', NUMBER_DIGITS);
}

double AudioGraph::Volume(double gain)
{
    return (CONFIG->aamp + 1) * gain;
}

void AudioGraph::Build(const AVCodecContext *codec, AVRational timeBase, double rate, double gain,
                       const AudioChoice &device)
{
    Free();
    if (codec->sample_rate < MIN_SAMPLE_RATE || codec->sample_rate > MAX_SAMPLE_RATE)
        throw EX(EX::AIN_INIT, AVERROR(EINVAL));
    allocate(EX::AUDIO_GRAPH);
    graph->nb_threads = 1;

    in = add("abuffer", "ain",
             QStringLiteral("sample_rate=%1:sample_fmt=%2:channel_layout=0x%3:time_base=%4/%5")
                 .arg(codec->sample_rate)
                 .arg(QString::fromLatin1(av_get_sample_fmt_name(codec->sample_fmt)))
                 .arg(layoutMask(codec), 0, 16)
                 .arg(timeBase.num)
                 .arg(timeBase.den),
             EX::AIN_ALLOC, EX::AIN_INIT);
    AVFilterContext *tempo = add("atempo", "atempo", QStringLiteral("tempo=") + Number(rate), EX::ATEMPO_ALLOC,
                                  EX::ATEMPO_INIT);
    AVFilterContext *volume =
        add("volume", "avolume", QStringLiteral("volume=") + Number(Volume(gain)), EX::AVOLUME_ALLOC,
            EX::AVOLUME_INIT);
    AVFilterContext *format = add("aformat", "aformat",
                                  QStringLiteral("sample_rates=%1:sample_fmts=%2:channel_layouts=%3c")
                                      .arg(device.format.sampleRate())
                                      .arg(QString::fromLatin1(device.sampleName))
                                      .arg(device.format.channelCount()),
                                  EX::AFORMAT_ALLOC, EX::AFORMAT_INIT);
    out = add("abuffersink", "aout", QString(), EX::AOUT_ALLOC, EX::AOUT_INIT);

    link(in, tempo, 0, EX::ATEMPO_LINK);
    link(tempo, volume, 0, EX::AVOLUME_LINK);
    link(volume, format, 0, EX::AFORMAT_LINK);
    link(format, out, 0, EX::AOUT_LINK);
    const int err = avfilter_graph_config(graph, nullptr);
    if (err < 0)
        throw EX(EX::AUDIO_CONFIG, err);
}

void AudioGraph::SetTempo(double rate)
{
    command("atempo", "tempo", Number(rate).toUtf8(), EX::AUDIO_TEMPO);
}

void AudioGraph::SetVolume(double gain)
{
    command("avolume", "volume", Number(Volume(gain)).toUtf8(), EX::AUDIO_VOLUME);
}

bool AudioGraph::Feed(AVFrame *frame)
{
    return av_buffersrc_add_frame_flags(in, frame,
                                        AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_NO_CHECK_FORMAT)
        >= 0;
}

void AudioGraph::Free()
{
    release();
    in = nullptr;
}

