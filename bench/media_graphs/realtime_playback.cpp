// Real-time playback through the whole engine: the generated 60-second 1080p30
// H.264/AAC file, complete on disk, opened by the Decoder and played at 1.0x and
// 2.0x to the sound server (PulseAudio null sink on the test machines), CPU
// path at 1280x720, frames taken by a sink that turns them into RGB as the CPU
// renderer does and frees them. Each rate runs in a
// child process of its own, so that its peak memory is its own. Beside each,
// ffmpeg reads the file at the same rate, applies the same filters and plays
// the sound to the same server (video to its null muxer). CPU is counted from
// process start on both sides (start-up, opening and the play), frames as the
// pictures each side delivered (the engine's Paint signals, ffmpeg's progress
// "frame=" count).
//
// A run covers the media interval [0, seconds): it ends when the first frame
// at or after its end is painted. "frames" counts the frames painted inside the
// interval (at 1.0x every frame of it); the engine's own accounting follows:
// decoded, dropped by the rate, dropped because the queue ran low, painted,
// painted late (behind the audio written by more than a shown frame interval).
//
//   realtime_playback [seconds]   (default: the whole file)
//   realtime_playback --child <rate> <seconds>   (one engine run; used internally)

#include "BenchMedia.h"
#include "media/Decoder.h"
#include "media/MediaItem.h"
#include "media/Overlay.h"
#include "media/Player.h"
#include "media/VideoGraph.h"
#include "shell/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <cstdio>

namespace {

const QSize TARGET(1280, 720);
// Rates of the two runs.
const double RATES[] = {1.0, 2.0};
// A run that has not ended after this many times its expected length failed.
constexpr int TIMEOUT_FACTOR = 3;

struct Figures {
    double cpu = 0, wall = 0, peakMiB = 0;
    int underruns = -1;
    long long frames = 0;
    QString counts;   // the engine's frame accounting, as printed
};

// Time base of the file's video stream, to tell painted frames' times.
AVRational videoTimeBase(const QString &path)
{
    AVFormatContext *format = nullptr;
    AVRational tb{0, 1};
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) == 0) {
        const int i = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (i >= 0)
            tb = format->streams[i]->time_base;
        avformat_close_input(&format);
    }
    return tb;
}

// Opens the file as a media item of a course folder and plays it.
int child(double rate, int seconds)
{
    CONFIG = new Config;
    CONFIG->pcont = false;   // no resume position (and no database)
    const QString path = BenchMedia::File();
    const QByteArray id = QByteArray::fromHex("5f0000000000000000000001");
    const QDir folder(QFileInfo(path).absolutePath());
    const QString item = folder.filePath(QString::fromLatin1(id.toHex()) + ".lumo");
    QFile::remove(item);
    if (!QFile::link(path, item))
        return 2;

    Decoder decoder;
    decoder.Prepare(folder.path() + "/", QString(), Overlay::Default());
    const AVRational tb = videoTimeBase(path);
    if (tb.num <= 0)
        return 2;
    const int64_t end = av_rescale_q(seconds, AVRational{1, 1}, tb);
    std::atomic<long long> frames{0};
    Figures f;
    QObject::connect(&decoder, &Decoder::Paint, &decoder, [&frames, end](AVFrame *frame) {
        const bool inside = frame->pts < end;
        BenchMedia::ConvertAsPainted(frame);
        av_frame_free(&frame);
        if (inside)
            ++frames;
        else
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    int failure = 0;
    QObject::connect(&decoder, &Decoder::Error, qApp, [&](int code, int value) {
        std::fprintf(stderr, "engine error %d %d\n", code, value);
        failure = code;
        qApp->quit();
    });
    QObject::connect(&decoder, &Decoder::Playing, qApp, [&](int second) {
        if (second == Decoder::PLAYING_ENDED)
            qApp->quit();
    });
    QTimer::singleShot(int(TIMEOUT_FACTOR * 1000 * seconds / rate), qApp, [&] {
        failure = -1;
        qApp->quit();
    });

    MediaItem media;
    media.id = id;
    media.size[0] = QFileInfo(path).size();
    decoder.SetSize(TARGET);
    decoder.SetRate(rate);
    QElapsedTimer wall;
    wall.start();
    decoder.Open(media);
    qApp->exec();
    f.wall = wall.nsecsElapsed() / 1e9;
    f.cpu = BenchMedia::CpuSeconds();   // from process start, as /usr/bin/time counts ffmpeg
    f.underruns = decoder.GetPlayer()->Underruns();
    const FrameCounts &c = decoder.Counts();
    std::fprintf(stderr,
                 "engine %.1fx: decoded %d, dropped by rate %d, dropped for audio %d, dropped behind %d, painted %d, "
                 "late %d\n",
                 rate, int(c.decoded), int(c.droppedRate), int(c.droppedQueue), int(c.droppedBehind), int(c.painted),
                 int(c.late));
    decoder.Stop(true);
    QFile::remove(item);
    f.frames = frames;
    f.peakMiB = BenchMedia::PeakMiB();
    std::printf("%f %f %f %d %lld\n", f.cpu, f.wall, f.peakMiB, f.underruns, f.frames);
    return failure ? 3 : 0;
}

Figures engine(double rate, int seconds)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(),
              {"--child", QString::number(rate), QString::number(seconds)});
    run.waitForFinished(-1);
    const QStringList v = QString::fromLatin1(run.readAllStandardOutput()).split(' ');
    Figures f;
    if (run.exitCode() != 0 || v.size() < 5) {
        f.frames = -1;
        return f;
    }
    f.cpu = v[0].toDouble();
    f.wall = v[1].toDouble();
    f.peakMiB = v[2].toDouble();
    f.underruns = v[3].toInt();
    f.frames = v[4].toLongLong();
    return f;
}

// ffmpeg reading at the same rate, same filters, sound to the sound server.
// Every rate-th frame is kept, as the Decoder's drop rule does.
Figures anchor(double rate, int seconds)
{
    const QString graph =
        QString("[0:v][1:v]overlay=x=0:y=0:eval=init,select='not(mod(n\\,%5))',"
                "scale=w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3,format=pix_fmts=rgb32[v];"
                "[0:a]atempo=tempo=%4,volume=volume=1,"
                "aformat=sample_rates=44100:sample_fmts=s16:channel_layouts=2c[a]")
            .arg(TARGET.width())
            .arg(TARGET.height())
            .arg(Config::ScaleMethod(1))
            .arg(rate)
            .arg(int(rate));
    QProcess run;
    run.start("/usr/bin/time",
              {"-f", "KVTIME %U %S %e %M", "ffmpeg", "-nostdin", "-v", "error", "-readrate",
               QString::number(rate), "-t", QString::number(seconds), "-i", BenchMedia::File(), "-i",
               BenchMedia::OverlayFile(), "-progress", "pipe:1", "-filter_complex", graph, "-map", "[v]", "-f",
               "null", "-",
               "-map", "[a]", "-f", "pulse", "default"});
    run.waitForFinished(-1);
    Figures f;
    const QString err = QString::fromLatin1(run.readAllStandardError());
    const QStringList v = err.mid(err.lastIndexOf("KVTIME")).simplified().split(' ');
    if (run.exitCode() != 0 || v.size() < 5) {
        std::fprintf(stderr, "%s", qPrintable(err));
        f.frames = -1;
        return f;
    }
    f.cpu = v[1].toDouble() + v[2].toDouble();
    f.wall = v[3].toDouble();
    f.peakMiB = v[4].toDouble() / 1024.0;
    // The progress report's last "frame=" line: pictures through the video graph.
    const QString progress = QString::fromLatin1(run.readAllStandardOutput());
    const int at = progress.lastIndexOf("frame=");
    f.frames = at < 0 ? -1 : progress.mid(at + 6, progress.indexOf('\n', at) - at - 6).toLongLong();
    return f;
}

void print(const QString &name, const Figures &f, int seconds)
{
    std::printf("%-22s %8.2f %8.2f %14.3f %10.1f %10s %8lld\n", qPrintable(name), f.cpu, f.wall,
                f.cpu / seconds, f.peakMiB,
                f.underruns < 0 ? "-" : qPrintable(QString::number(f.underruns)), f.frames);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "--child")
        return child(args[2].toDouble(), args[3].toInt());

    const int seconds = qBound(1, args.size() > 1 ? args[1].toInt() : BenchMedia::SECONDS,
                               BenchMedia::SECONDS);
    if (BenchMedia::File().isEmpty()) {
        std::fprintf(stderr, "cannot generate the media file (ffmpeg with libx264 needed)\n");
        return 1;
    }
    std::printf("%d s of 1080p30 H.264/AAC played to the sound server, CPU path at %dx%d\n", seconds,
                TARGET.width(), TARGET.height());
    std::printf("%-22s %8s %8s %14s %10s %10s %8s\n", "", "CPU s", "wall s", "CPU s/media s",
                "peak MiB", "underruns", "frames");
    for (double rate : RATES) {
        const Figures e = engine(rate, seconds);
        const Figures a = anchor(rate, seconds);
        print(QString("engine %1x").arg(rate, 0, 'f', 1), e, seconds);
        print(QString("ffmpeg %1x (anchor)").arg(rate, 0, 'f', 1), a, seconds);
        if (e.frames < 0 || a.frames < 0)
            return 1;
    }
    std::printf("goals: no underrun at 2.0x, peak memory under 250 MiB\n");
    return 0;
}
