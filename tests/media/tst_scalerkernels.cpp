// The scaler kernels chosen for this machine: the choice changes only FFmpeg's
// "slow gather" flag, and both kernels give the same pictures, so that the
// choice, which depends on a measurement, never shows in what is painted.

#include "media/ScalerKernels.h"

#include <QtTest>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

AVFrame *picture(int width, int height, int seed)
{
    AVFrame *f = av_frame_alloc();
    f->width = width;
    f->height = height;
    f->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(f, 0) < 0)
        av_frame_free(&f);
    for (int p = 0; f && p < 3; ++p)
        for (int y = 0; y < AV_CEIL_RSHIFT(height, p ? 1 : 0); ++y)
            for (int x = 0; x < AV_CEIL_RSHIFT(width, p ? 1 : 0); ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t((x * x + 3 * y + seed * p) >> 2);
    return f;
}

// The planes of a picture scaled from `in` with the CPU flags now in force.
QByteArray scaled(const AVFrame *in, int width, int height, int method)
{
    SwsContext *sws = sws_getContext(in->width, in->height, AV_PIX_FMT_YUV420P, width, height,
                                     AV_PIX_FMT_YUV420P, method, nullptr, nullptr, nullptr);
    AVFrame *out = picture(width, height, 0);
    if (!sws || !out) {
        sws_freeContext(sws);
        av_frame_free(&out);
        return {};
    }
    sws_scale(sws, in->data, in->linesize, 0, in->height, out->data, out->linesize);
    QByteArray bytes;
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < AV_CEIL_RSHIFT(height, p ? 1 : 0); ++y)
            bytes.append(reinterpret_cast<const char *>(out->data[p] + y * out->linesize[p]),
                         AV_CEIL_RSHIFT(width, p ? 1 : 0));
    sws_freeContext(sws);
    av_frame_free(&out);
    return bytes;
}

} // namespace

class TestScalerKernels : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { av_force_cpu_flags(-1); }

    void sameBytesEitherWay_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<int>("method");
        // The graph's three methods on the commonest case, a width the AVX2
        // kernel does not serve, and an upscale.
        QTest::newRow("1080p to 720p bicubic") << QSize(1920, 1080) << QSize(1280, 720) << SWS_BICUBIC;
        QTest::newRow("1080p to 720p bilinear") << QSize(1920, 1080) << QSize(1280, 720) << SWS_BILINEAR;
        QTest::newRow("1080p to 720p neighbor") << QSize(1920, 1080) << QSize(1280, 720) << SWS_POINT;
        QTest::newRow("odd width") << QSize(1920, 1080) << QSize(1003, 564) << SWS_BICUBIC;
        QTest::newRow("upscale") << QSize(640, 360) << QSize(1920, 1080) << SWS_BICUBIC;
    }
    void sameBytesEitherWay()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(int, method);
        AVFrame *in = picture(from.width(), from.height(), 11);
        QVERIFY(in);
        const int detected = av_get_cpu_flags();
        const QByteArray withGathers = scaled(in, to.width(), to.height(), method);
        av_force_cpu_flags(detected | AV_CPU_FLAG_SLOW_GATHER);
        const QByteArray without = scaled(in, to.width(), to.height(), method);
        av_frame_free(&in);
        QVERIFY(!withGathers.isEmpty());
        QCOMPARE(without.size(), withGathers.size());
        QVERIFY2(without == withGathers, "the kernels disagree: the choice would change the pictures");
    }

    // Only the one flag changes, once, and stays for the process.
    void choiceTouchesOneFlag()
    {
        const int detected = av_get_cpu_flags();
        ScalerKernels::Choose();
        const int chosen = av_get_cpu_flags();
        QCOMPARE(chosen & ~AV_CPU_FLAG_SLOW_GATHER, detected & ~AV_CPU_FLAG_SLOW_GATHER);
        QCOMPARE(bool(chosen & AV_CPU_FLAG_SLOW_GATHER),
                 bool(detected & AV_CPU_FLAG_SLOW_GATHER) || ScalerKernels::GathersSlow());
        if (!(detected & AV_CPU_FLAG_AVX2))
            QVERIFY(!ScalerKernels::GathersSlow());   // no AVX2 kernel to leave aside
        ScalerKernels::Choose();
        QCOMPARE(av_get_cpu_flags(), chosen);
        qInfo("gathers %s on this machine", ScalerKernels::GathersSlow() ? "marked slow" : "kept");
    }
};

QTEST_GUILESS_MAIN(TestScalerKernels)
#include "tst_scalerkernels.moc"
