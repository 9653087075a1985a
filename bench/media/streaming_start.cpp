// Streaming start: how long a user waits for the first picture when a media
// item is fetched while it plays (local CDN on loopback, pcache 2 MiB), against
// the same media already complete on disk, and streamed over a slow line (the
// local CDN delays every reply by a round trip and throttles the body), where
// what counts is how much of the buffer the first picture needs: the bytes of
// the item on disk when the first picture comes. The order of the cases turns
// from run to run. Prints the figures of every run and their medians. Needs a
// sound server (scripts/services.sh).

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
#include <sys/stat.h>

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
// The slow line: a 50 ms round trip before every reply and 2 MB/s, a common
// home connection.
const char *SLOW_LINE = "path=*.lumo;delay=50;rate=2000000";

enum Case { Local, Streamed, Slow, CASES };
const char *CASE_NAMES[CASES] = {"local file", "streamed", "slow line"};

struct Start {
    double ms = -1;
    qint64 bytes = 0;   // of the item on disk at the first picture
};

// Bytes written to a file (allocated blocks: a file made to its full size
// beforehand counts only what was written into it).
qint64 writtenBytes(const QString &path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qMin<qint64>(st.st_size, qint64(st.st_blocks) * 512);
}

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
    qint64 firstPts = AV_NOPTS_VALUE;   // of the item's first picture, from the first case on

    // Milliseconds from Open to the first Paint (-1 when none came), and the
    // bytes of the item on disk then.
    Start startOnce(Case c)
    {
        const bool streamed = c != Local;
        server.clearFaults();
        if (c == Slow)
            server.addFault(SLOW_LINE);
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
        Start start;
        QElapsedTimer clock;
        // A later picture of the previous case may still be on its way (its
        // Player thread may emit it while this open starts): only the item's
        // first picture counts, the one every case starts with.
        auto painted = connect(decoder, &Decoder::Paint, &loop, [&](AVFrame *frame) {
            const qint64 pts = frame->pts;
            av_frame_free(&frame);
            if (firstPts == AV_NOPTS_VALUE)
                firstPts = pts;
            if (pts != firstPts)
                return;
            if (start.ms < 0) {
                start.ms = clock.nsecsElapsed() / 1e6;
                start.bytes = writtenBytes(f.fileName());
            }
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
        server.clearFaults();
        return start;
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

    std::printf("streaming start: %d s 640x360 H.264/AAC, %.1f MiB, pcache %d MiB, %d runs; slow line: %s\n",
                MEDIA_SECONDS, bench.bytes.size() / 1048576.0, PCACHE, runs, SLOW_LINE);
    QVector<double> ms[CASES], bytes[CASES];
    for (int i = 0; i < runs; ++i) {
        std::printf("run %d:", i + 1);
        for (int k = 0; k < CASES; ++k) {
            const Case c = Case((i + k) % CASES);   // each run starts with the next case
            const Start s = bench.startOnce(c);
            ms[c] << s.ms;
            bytes[c] << double(s.bytes);
            if (c == Local)
                std::printf("   %s %.1f ms", CASE_NAMES[c], s.ms);
            else
                std::printf("   %s %.1f ms (%.0f KiB fetched)", CASE_NAMES[c], s.ms, s.bytes / 1024.0);
        }
        std::printf("\n");
    }
    const double buffer = PCACHE * 1048576.0;
    std::printf("median %-10s %8.1f ms\n", CASE_NAMES[Local], median(ms[Local]));
    for (int c = Streamed; c < CASES; ++c)
        std::printf("median %-10s %8.1f ms   %8.0f KiB fetched when the first picture came (%.0f %% of the buffer)\n",
                    CASE_NAMES[c], median(ms[c]), median(bytes[c]) / 1024.0, 100 * median(bytes[c]) / buffer);
    std::printf("streamed minus local file: %.1f ms\n", median(ms[Streamed]) - median(ms[Local]));
    bench.decoder->Stop(true);
    delete bench.decoder;
    return 0;
}
