/*
 * Fills the time between successive pictures with silent audio frames in the device's format.
 * Setup takes that format and makes the object active; Before then measures the step from the
 * previous picture's timestamp, kept in last, and has Make build the frames.
 */
#include "media/Silence.h"

#include "media/AudioChoice.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>

void Silence::Setup(const AudioChoice &choice)
{
    sampleRate = choice.format.sampleRate();
    channels = choice.format.channelCount();
    // An unknown name gives a negative format, which Make refuses.
    sampleFormat = av_get_sample_fmt(choice.sampleName.constData());
    last = AV_NOPTS_VALUE;
}

QList<AVFrame *> Silence::Before(const AVFrame *video, AVRational timeBase, double rate)
{
    QList<AVFrame *> frames;
    const int64_t t = video->best_effort_timestamp;
    if (!Active() || t == AV_NOPTS_VALUE || rate <= 0)
        return frames;
    const int64_t previous = last;
    if (previous != AV_NOPTS_VALUE && t <= previous)
        return frames;   // out of order or repeated: the picture follows at once
    // Moved on even when the gap proves too long below, so the next picture is measured from the
    // far side of the jump.
    last = t;
    if (previous == AV_NOPTS_VALUE)
        return frames;
    const double gap = double(t - previous) * av_q2d(timeBase);
    if (gap > MAX_GAP_SECONDS)
        return frames;
    // At 48000 Hz and rate 2, a gap of 0.5 s gives 12000 samples, cut into frames of 4800, 4800
    // and 2400.
    int samples = int(std::lround(gap / rate * sampleRate));
    const int chunk = int(CHUNK_SECONDS * sampleRate);
    while (samples > 0) {
        const int n = qMin(samples, chunk);
        if (AVFrame *f = Make(n))
            frames.append(f);
        samples -= n;
    }
    return frames;
}

AVFrame *Silence::Make(int samples) const
{
    if (!Active() || sampleFormat < 0 || samples <= 0)
        return nullptr;
    AVFrame *f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->format = sampleFormat;
    f->sample_rate = sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    av_samples_set_silence(f->data, 0, samples, channels, AVSampleFormat(sampleFormat));
    return f;
}
