// Whole-program benchmark: the main window with its player area, side panel,
// course service client and engine, against the local course service on
// loopback (in-process, its own thread). Measures what a user feels:
//   1. from a click on a video row (openItem) to Started and to the first
//      picture painted (the renderer widget's first paint with a picture in
//      hand), with the file streamed from the CDN each time;
//   2. the CPU time the whole process spends per second of playback at 1.0x
//      and 2.0x, with the pictures released per second.
// Waiting runs the event loop as the program's own does (blocking until
// something happens), never a sleep-and-poll loop that would delay pictures.
// Needs the display, the sound server and the bus (scripts/services.sh).
//   bench_app [runs]

#include "BenchMedia.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Win.h"
#include "media/Decoder.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "render/MVideo.h"
#include "shell/Config.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {
const char *LID = "5a00000000000000000000b1";
const char *CID = "c000000000000000000000b1";
const char *CDN = "00112233445566778899aabbccddeeb1";
const char *VIDEO = "5f00000000000000000000b1";
// A lecture-like file: 640x360 at 25 fps with stereo AAC, about 6 MiB.
constexpr int MEDIA_SECONDS = 60;
constexpr int DEFAULT_RUNS = 3;
// A start that takes longer than this counts as failed.
constexpr int START_TIMEOUT_MS = 30000;
// Playback measured per rate, after a warm-up of a few media seconds.
constexpr int MEASURE_MS = 10000;
constexpr int WARM_UP_SECONDS = 2;
// Rate steps of 1.0x and 2.0x.
constexpr int RATE_STEPS[] = {5, 15};

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}


// Runs the event loop for the given time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes the renderer widget's first paint after a picture reached it.
class FirstPaint : public QObject
{
public:
    bool armed = false;   // a picture is in the renderer's hands
    qint64 ns = -1;

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && armed && ns < 0)
            ns = nowNs();
        return false;
    }
};

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QJsonObject package()
{
    return LocalService::onePackage(LID, CID, CDN, "Bench course");
}

QJsonArray courseData(qint64 size)
{
    return QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", VIDEO}, {"name", "Lecture"},
                                  {"time", MEDIA_SECONDS * 1000}, {"cdn", QJsonArray{1, 0}},
                                  {"size", QJsonArray{size, 0}}}};
}

class Bench
{
public:
    ~Bench()
    {
        if (win)
            win->stopSession(true, true);   // waits for the engine's thread
        delete win;
    }
    bool setUp(QString *error);
    bool startRuns(int runs);
    bool playbackCost();

private:
    bool openCourse();
    void stop() { win->stopSession(false, false); }

    LocalService server;
    Win *win = nullptr;
    WMedia *row = nullptr;
    FirstPaint firstPaint;
    std::atomic<int> paints{0};
    qint64 startedNs = -1;
};

bool Bench::setUp(QString *error)
{
    const QString media = MediaFixtures::path(MediaFixtures::Lecture, MEDIA_SECONDS);
    QFile file(media);
    if (media.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = "the media could not be made: " + MediaFixtures::error();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (!server.begin(error) || !server.state().addPackage(package(), error))
        return false;
    server.state().setCourseData(CID, courseData(bytes.size()), 2);
    server.state().putCdnFile(DevServer::cdnPath(LID, CDN, CID, QString(VIDEO) + ".lumo"), bytes);
    if (!TestEnv::openDatabase())
        return false;
    *error = PackageFile::import(package());
    if (!error->isEmpty())
        return false;
    CONFIG->pratea = true;   // no speed warning dialog
    CONFIG->pcont = false;   // every run starts at second 0
    win = new Win();
    QObject::connect(win->decoder(), &Decoder::Paint, win, [this](AVFrame *) {
        ++paints;   // player thread; the player area owns and frees the frame
    }, Qt::DirectConnection);
    // Queued after the player area's own slot: the renderer holds the picture now.
    QObject::connect(win->decoder(), &Decoder::Paint, win, [this](AVFrame *) {
        if (!firstPaint.armed) {
            firstPaint.armed = true;
            win->playerArea()->Renderer()->Widget()->installEventFilter(&firstPaint);
        }
    }, Qt::QueuedConnection);
    QObject::connect(win->decoder(), &Decoder::Started, win, [this] { startedNs = nowNs(); });
    if (!openCourse()) {
        *error = "the course did not open";
        return false;
    }
    return true;
}

bool Bench::openCourse()
{
    win->openCourse(QByteArray::fromHex(LID), QByteArray::fromHex(CID));
    return BenchMedia::WaitUntil([this] { return (row = win->sidePanel()->findChild<WMedia *>()) != nullptr; },
                     START_TIMEOUT_MS);
}

bool Bench::startRuns(int runs)
{
    QVector<double> started, painted;
    // Started is timed when the window receives it, the picture when the renderer paints it.
    std::printf("run  open->Started ms  open->first picture painted ms   (streamed from the local CDN)\n");
    for (int i = 0; i < runs; ++i) {
        win->deleteMediaFiles(row);   // every run fetches the file anew
        firstPaint.armed = false;
        firstPaint.ns = -1;
        startedNs = -1;
        const qint64 t0 = nowNs();
        win->openItem(row);
        const bool ok = BenchMedia::WaitUntil([this] { return firstPaint.ns >= 0 && startedNs >= 0; }, START_TIMEOUT_MS);
        stop();
        if (!ok) {
            std::printf("%3d  no picture within %d ms\n", i + 1, START_TIMEOUT_MS);
            return false;
        }
        started << (startedNs - t0) / 1e6;
        painted << (firstPaint.ns - t0) / 1e6;
        std::printf("%3d  %16.1f  %30.1f\n", i + 1, started.last(), painted.last());
        runFor(200);   // the engine closes the item
    }
    std::printf("median  %12.1f  %30.1f\n\n", median(started), median(painted));
    return true;
}

bool Bench::playbackCost()
{
    std::printf("rate  CPU %% of one core  pictures/s  media s per s   (%d s each)\n", MEASURE_MS / 1000);
    for (int step : RATE_STEPS) {
        win->playerArea()->Foot()->Rate()->SetValue(step, false);
        win->openItem(row);
        if (!BenchMedia::WaitUntil([this] { return win->position >= WARM_UP_SECONDS; }, START_TIMEOUT_MS)) {
            std::printf("%4.1fx  did not play\n", (step + 5) / 10.0);
            stop();
            return false;
        }
        const int firstSecond = win->position;
        const double cpu0 = BenchMedia::CpuSeconds();
        paints = 0;
        const qint64 t0 = nowNs();
        runFor(MEASURE_MS);
        const double wall = (nowNs() - t0) / 1e9;
        const double cpu = BenchMedia::CpuSeconds() - cpu0;
        const int frames = paints;
        const int mediaSeconds = win->position - firstSecond;
        stop();
        std::printf("%4.1fx  %18.1f  %10.1f  %13.2f\n", (step + 5) / 10.0, 100 * cpu / wall, frames / wall,
                    mediaSeconds / wall);
        runFor(200);
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestEnv::prepareApplication();
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : DEFAULT_RUNS;
    Bench bench;
    QString error;
    if (!bench.setUp(&error)) {
        std::fprintf(stderr, "bench_app: %s\n", qPrintable(error));
        return 1;
    }
    const bool ok = bench.startRuns(runs) && bench.playbackCost();
    return ok ? 0 : 1;
}
