#include "media/ScalerKernels.h"

#include "shell/Logging.h"

#include <QElapsedTimer>

#include <atomic>
#include <mutex>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

std::atomic<bool> slow{false};

// A strip of the commonest case: a 1080p picture scaled to a 720p area. The
// AVX2 kernel serves destination widths that are multiples of 16 only.
constexpr int SRC_W = 1920, SRC_H = 64, DST_W = 1280, DST_H = 43;
constexpr int ROUNDS = 3;

AVFrame *picture(int width, int height)
{
    AVFrame *f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->width = width;
    f->height = height;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    // Varied content, as the scaler's speed does not depend on it but a
    // picture of one value might let a future kernel take a shortcut.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? height / 2 : height); ++y)
            for (int x = 0; x < (p ? width / 2 : width); ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t(x * 7 + y * 3 + p * 50);
    return f;
}

// The scaler as the video graph makes it, with the CPU flags now in force.
SwsContext *scaler()
{
    return sws_getContext(SRC_W, SRC_H, AV_PIX_FMT_YUV420P, DST_W, DST_H, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                          nullptr, nullptr, nullptr);
}

qint64 timeOnce(SwsContext *sws, const AVFrame *in, AVFrame *out)
{
    QElapsedTimer timer;
    timer.start();
    sws_scale(sws, in->data, in->linesize, 0, SRC_H, out->data, out->linesize);
    return timer.nsecsElapsed();
}

void choose()
{
#if defined(__x86_64__) || defined(__i386__)
    const int detected = av_get_cpu_flags();
    if (!(detected & AV_CPU_FLAG_AVX2) || (detected & AV_CPU_FLAG_SLOW_GATHER))
        return;
    AVFrame *in = picture(SRC_W, SRC_H);
    AVFrame *out = picture(DST_W, DST_H);
    SwsContext *gather = scaler();
    av_force_cpu_flags(detected | AV_CPU_FLAG_SLOW_GATHER);
    SwsContext *plain = scaler();
    av_force_cpu_flags(-1);
    if (in && out && gather && plain) {
        // Each once to warm the caches and the kernels' tables, then the
        // best of a few alternating rounds, which a busy moment of another
        // thread spoils for both alike.
        timeOnce(gather, in, out);
        timeOnce(plain, in, out);
        qint64 gatherBest = INT64_MAX, plainBest = INT64_MAX;
        for (int i = 0; i < ROUNDS; ++i) {
            gatherBest = qMin(gatherBest, timeOnce(gather, in, out));
            plainBest = qMin(plainBest, timeOnce(plain, in, out));
        }
        if (plainBest < gatherBest) {
            av_force_cpu_flags(detected | AV_CPU_FLAG_SLOW_GATHER);
            slow = true;
        }
        qCDebug(lcEngine, "scaler kernels: %lld us with gathers, %lld us without; gathers %s",
                gatherBest / 1000, plainBest / 1000, slow ? "marked slow" : "kept");
    }
    sws_freeContext(gather);
    sws_freeContext(plain);
    av_frame_free(&in);
    av_frame_free(&out);
#endif
}

} // namespace

void ScalerKernels::Choose()
{
    static std::once_flag once;
    std::call_once(once, choose);
}

bool ScalerKernels::GathersSlow()
{
    return slow;
}
