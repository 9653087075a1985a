/*
 * Supplies the media benchmarks with input files and measurements. The video is encoded by an
 * ffmpeg child process into a cache folder and reused by later calls, while the overlay image is
 * written again on each call. CPU figures are running totals from getrusage, so timing one section
 * takes two readings and a subtraction. The conversion keeps its converter and strip buffer in
 * function statics, so two threads calling it would overwrite each other's data.
 */
#include "BenchMedia.h"

#include "media/Overlay.h"
#include "render/MVideoC.h"
#include "render/RgbConvert.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Encoding the file takes about a minute on two cores.
constexpr int GENERATE_TIMEOUT_MS = 15 * 60 * 1000;

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double cpu(int who)
{
    rusage u {};
    getrusage(who, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

} // namespace

QString BenchMedia::folder()
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/kestrova-bench";
    QDir().mkpath(dir);
    return dir;
}

QString BenchMedia::File()
{
    const QString path = folder() + "/lecture-1080p30-60s.mp4";
    if (QFile::exists(path))
        return path;
    // Encoding goes to a second name and is renamed only on success, so a half-written file never
    // passes the exists() check above. The -y option lets the next attempt overwrite a leftover
    // part file.
    const QString part = folder() + "/lecture.part.mp4";
    std::fprintf(stderr, "generating %s (once)...\n", qPrintable(path));
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                  QString("testsrc2=s=1920x1080:r=%1:d=%2").arg(FPS).arg(SECONDS), "-f", "lavfi", "-i",
                  QString("sine=frequency=440:sample_rate=44100:duration=%1").arg(SECONDS), "-c:v",
                  "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-b:a", "128k", "-ac", "2", "-movflags", "+faststart", "-shortest", part});
    if (!ffmpeg.waitForFinished(GENERATE_TIMEOUT_MS) || ffmpeg.exitCode() != 0)
        return QString();
    return QFile::rename(part, path) ? path : QString();
}

QString BenchMedia::OverlayFile()
{
    const QString path = folder() + "/overlay.webp";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(Overlay::Default().images.first());
    return path;
}

double BenchMedia::CpuSeconds()
{
    return cpu(RUSAGE_SELF);
}

// A child's time is added only once it has ended and been waited for, so read this after
// waitForFinished().
double BenchMedia::ChildCpuSeconds()
{
    return cpu(RUSAGE_CHILDREN);
}

double BenchMedia::PeakMiB()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports ru_maxrss in KiB: 256000 becomes 250 MiB.
    return double(u.ru_maxrss) / 1024.0;
}

bool BenchMedia::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    // Asked once more, so a condition that came true just as the time ran out still counts as met.
    return done();
}

void BenchMedia::ConvertAsPainted(const AVFrame *frame)
{
    // The renderer's strips, with the chroma method of vquality 1.
    constexpr int STRIP_ROWS = MVideoC::STRIP_ROWS;
    static RgbConvert convert;
    static QByteArray strip;
    if (!convert.Prepare(frame, 1))
        return;
    const qsizetype stride = RgbConvert::RowBytes(frame->width);
    strip.resize(int(stride * STRIP_ROWS));
    // Each strip overwrites the one before, as only the work matters here. The last strip may be
    // shorter: with strips of 64 rows, a height of 720 would leave 16 for it.
    for (int row = 0; row < frame->height; row += STRIP_ROWS)
        convert.Convert(frame, reinterpret_cast<uchar *>(strip.data()), stride, row,
                        qMin(STRIP_ROWS, frame->height - row));
}
