// Streaming start: how long a user waits for the first picture when a media
// item is fetched while it plays (local CDN on loopback, pcache 2 MiB), against
// the same media already complete on disk. Prints the figures of every run and
// their medians. Needs a sound server (scripts/services.sh).

#include "media/Decoder.h"
#include "media/Overlay.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"


#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
const QString LID = "0123456789abcdef01234567";
const QString SEG = "0123456789abcdef0123456789abcdef";
const QString CID = "76543210fedcba9876543210";
// A lecture-like file: 60 s of 640x360 at 25 fps with stereo AAC, several MiB,
// so that the 2 MiB buffer is a real part of it.
constexpr int MEDIA_SECONDS = 60;
// pcache of the measurement, in MiB (the default of the settings).
constexpr int PCACHE = 2;
// A start that takes longer than this counts as failed.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int DEFAULT_RUNS = 5;

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}
} // namespace

class Bench : public QObject
{
public:
    QTemporaryDir dir;
    LocalService server;
    Decoder *decoder = nullptr;
    QByteArray bytes;
    int runId = 0;

    // Milliseconds from Open to the first Paint, or -1.
    double startOnce(bool streamed)
    {
        MediaItem item;
        item.id = QByteArray::number(++runId).rightJustified(12, '\0');
        item.size[0] = bytes.size();
        item.cdn[0] = 1;
        server.state().putCdnFile("/" + LID + "/" + SEG + "/" + CID + "/" + item.id.toHex() + ".lumo", bytes);
        QFile f(dir.filePath(item.id.toHex() + ".lumo"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!streamed)
            f.write(bytes);
        f.close();

        QEventLoop loop;
        double ms = -1;
        QElapsedTimer clock;
        auto painted = connect(decoder, &Decoder::Paint, &loop, [&](AVFrame *frame) {
            av_frame_free(&frame);
            if (ms < 0)
                ms = clock.nsecsElapsed() / 1e6;
            loop.quit();
        });
        auto failed = connect(decoder, &Decoder::Error, &loop, [&](int code, int value) {
            std::fprintf(stderr, "error %d (%d)\n", code, value);
            loop.quit();
        });
        QTimer::singleShot(START_TIMEOUT_MS, &loop, &QEventLoop::quit);
        clock.start();
        decoder->Open(item);
        loop.exec();
        disconnect(painted);
        disconnect(failed);
        decoder->Stop(false);
        while (decoder->PendingOpens() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();   // frees frames still queued to us
        QFile::remove(f.fileName());
        return ms;
    }
};

int main(int argc, char **argv)
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestEnv::prepareApplication();
    if (!TestEnv::openDatabase())
        return 1;
    CONFIG->pcache = PCACHE;
    CONFIG->pcont = false;
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : DEFAULT_RUNS;

    const QString path = MediaFixtures::path(MediaFixtures::Lecture, MEDIA_SECONDS);
    if (path.isEmpty()) {
        std::fprintf(stderr, "the media could not be made: %s\n", qPrintable(MediaFixtures::error()));
        return 1;
    }
    Bench bench;
    QFile media(path);
    media.open(QIODevice::ReadOnly);
    bench.bytes = media.readAll();
    QString error;
    if (!bench.server.begin(&error)) {
        std::fprintf(stderr, "local CDN: %s\n", qPrintable(error));
        return 1;
    }
    bench.decoder = new Decoder;
    bench.decoder->Prepare(bench.dir.path(), "." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/",
                           Overlay::Default());
    bench.decoder->SetSize(QSize(1280, 720));

    std::printf("streaming start: %d s 640x360 H.264/AAC, %.1f MiB, pcache %d MiB, %d runs\n", MEDIA_SECONDS,
                bench.bytes.size() / 1048576.0, PCACHE, runs);
    QVector<double> streamed, local;
    for (int i = 0; i < runs; ++i) {
        local << bench.startOnce(false);
        streamed << bench.startOnce(true);
        std::printf("run %d: local file %8.1f ms   streamed %8.1f ms\n", i + 1, local.last(), streamed.last());
    }
    std::printf("median: local file %8.1f ms   streamed %8.1f ms   difference %8.1f ms\n", median(local),
                median(streamed), median(streamed) - median(local));
    bench.decoder->Stop(true);
    delete bench.decoder;
    return 0;
}
