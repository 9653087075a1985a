// The whole program's side of compare.sh. Three modes:
//   compare_app --media                       prints the 1080p30 file's path (made once)
//   compare_app --prepare <file>              fills the data folder of $XDG_DATA_HOME: the
//       course imported and opened once (with an in-process local service) and the file
//       complete in its course folder, as a finished download leaves it; writes the
//       service's content folder to $KV_CONTENT for the separate local service
//   compare_app <rate> <media-seconds>        one counted run: the program's own start-up
//       on that data folder (CPU renderer, sound to the sound server, the course service
//       in another process), the course opened, the item played from second 0 at one
//       rate until the given number of media seconds has passed
// A counted run prints one line: what became of the pictures of the played interval,
//   pictures media_frames=<frames of the interval> expected=<the same, halved above
//   1.0x by the rate rule> media_s=<played> area=<w>x<h> engine=<the interval's
//   pictures released and released late, the decoder's counts> renderer=<received,
//   drawn, replaced>
// Time, CPU and memory are measured on the shipped program by playrun, not here.
// GUI thread only, apart from the engine snapshot taken on the Player thread.

#include "BenchMedia.h"
#include "DevServer.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Win.h"
#include "library/PackageImport.h"
#include "media/Decoder.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "media/FrameCounts.h"
#include "render/MVideo.h"
#include "shell/Config.h"
#include "shell/Database.h"
#include "shell/Hosts.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <cstdio>

extern "C" {
#include <libavutil/frame.h>
}

namespace {
const char *LID = "5a00000000000000000000c1";
const char *CID = "c000000000000000000000c1";
const char *CDN = "00112233445566778899aabbccddeec1";
const char *VIDEO = "5f00000000000000000000c1";
// The player area every player in the comparison gets.
const QSize AREA(1280, 720);
// A start or a stretch that takes longer than this counts as failed.
constexpr int TIMEOUT_MS = 180000;
// Time the pictures still queued get to arrive once the position has reached
// the end of the interval: the queue and device buffer hold well under a second.
constexpr int DRAIN_MS = 5000;

QJsonObject package()
{
    return QJsonObject{{"lid", LID},
                       {"info", QJsonObject{{"name", "Compare"}}},
                       {"user", QJsonObject{{"exams", QJsonArray()}}},
                       {"courses", QJsonArray{QJsonObject{{"_id", CID}, {"name", "Compare course"}, {"cdn", CDN}}}}};
}

QJsonArray courseData(qint64 size)
{
    return QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", VIDEO}, {"name", "Lecture"},
                                  {"time", BenchMedia::SECONDS * 1000}, {"cdn", QJsonArray{1, 0}},
                                  {"size", QJsonArray{size, 0}}}};
}


bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return QDir().mkpath(QFileInfo(path).path()) && out.open(QIODevice::WriteOnly)
           && out.write(bytes) == bytes.size();
}

// Opens the course and waits for its item row.
WMedia *openCourse(Win *win)
{
    WMedia *row = nullptr;
    win->openCourse(QByteArray::fromHex(LID), QByteArray::fromHex(CID));
    BenchMedia::WaitUntil([&] { return (row = win->sidePanel()->findChild<WMedia *>()) != nullptr; }, TIMEOUT_MS);
    return row;
}

// Grows the window by what the player area lacks of AREA.
void fitArea(Win *win)
{
    for (int i = 0; i < 3 && win->playerArea()->size() != AREA; ++i) {
        win->resize(win->size() + AREA - win->playerArea()->size());
        BenchMedia::WaitUntil([win] { return win->playerArea()->size() == AREA; }, 200);
    }
}

// ---- --prepare ----

int prepare(const QString &media)
{
    const QString content = qEnvironmentVariable("KV_CONTENT");
    if (content.isEmpty()) {
        std::fprintf(stderr, "compare_app: set KV_CONTENT\n");
        return 2;
    }
    QString error = "cannot write the service's content folder";
    const qint64 size = QFileInfo(media).size();
    const QJsonObject course{{"data", courseData(size)}, {"sync", 2}};
    if (!writeFile(content + "/compare.kvpkg", QJsonDocument(package()).toJson())
        || !writeFile(content + "/courses/" + CID + ".json", QJsonDocument(course).toJson())) {
        std::fprintf(stderr, "compare_app: %s\n", qPrintable(error));
        return 1;
    }
    DevServer server;
    const QString certs = content + "/certs";
    server.state().setRoot(content);
    if (!server.state().loadRoot(&error) || !DevServer::makeCertificates(certs, &error)
        || !server.useCertificates(certs, &error) || !server.start(0, &error)) {
        std::fprintf(stderr, "compare_app: %s\n", qPrintable(error));
        return 1;
    }
    if (!Database::open())
        return 1;
    Hosts::set(server.hostPort(), server.hostPort(), server.hostPort(), certs + "/ca.crt");
    CONFIG = new Config();
    CONFIG->load();
    CONFIG->set("plang", "English");
    CONFIG->set("vgpu", "0");     // the CPU renderer
    CONFIG->set("pratea", "1");   // no speed warning dialog
    CONFIG->set("pcont", "0");    // start at second 0
    CONFIG->load();
    error = PackageImport::importFile(content + "/compare.kvpkg");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "compare_app: %s\n", qPrintable(error));
        return 1;
    }
    Win win;
    WMedia *row = openCourse(&win);
    if (!row) {
        std::fprintf(stderr, "compare_app: the course did not open\n");
        return 1;
    }
    const QString target = row->folder.filePath(row->fileName());
    QFile::remove(target);
    if (!row->folder.mkpath(".") || !QFile::copy(media, target)) {
        std::fprintf(stderr, "compare_app: cannot copy the file to %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}

// ---- a counted run ----

// The pictures of the played interval as the engine releases them (Paint),
// counted on the Player thread: a picture's place in the media is its time
// over its duration (the file's frames are evenly spaced from 0). The
// decoder's own counts are taken as the first picture beyond the interval
// leaves, so that later ones do not blur them.
struct IntervalCount {
    int frames = 0;         // the interval's media frames
    int painted = 0;        // of them released to Paint
    int late = 0;           // of them released late
    int lastLate = 0;       // the engine's late count at the previous picture
    int unknown = 0;        // pictures without a time or a duration
    int decoded = 0, droppedRate = 0, droppedQueue = 0, droppedBehind = 0;   // the engine's, see above
    std::atomic<bool> done {false};   // a picture beyond the interval was released

    void Released(const AVFrame *picture, const FrameCounts &c)
    {
        const int lateNow = c.late;
        const bool wasLate = lateNow > lastLate;
        lastLate = lateNow;
        if (done)
            return;
        if (picture->pts == AV_NOPTS_VALUE || picture->pkt_duration <= 0) {
            ++unknown;
            return;
        }
        if (picture->pts / picture->pkt_duration < frames) {
            ++painted;
            late += wasLate ? 1 : 0;
            return;
        }
        decoded = c.decoded;
        droppedRate = c.droppedRate;
        droppedQueue = c.droppedQueue;
        droppedBehind = c.droppedBehind;
        done = true;
    }
};

int measure(int argc, char **argv, double rate, int mediaSeconds)
{
    // As the program's own entry does.
    Startup::setUpToolkit();
    QApplication app(argc, argv);
    Startup::prepareApplication();
    if (Startup::loadSettings() >= 0)
        return 1;
    // Outlives the window, whose engine calls it from the Player thread.
    IntervalCount interval;
    Win win;

    // The played interval is [0, mediaSeconds): its pictures, halved above
    // 1.0x by the rate rule. The Playing position is taken as packets are
    // decoded, ahead of the sound by the frame queue and the device buffer, so
    // the pictures of the interval are all released only somewhat after the
    // position reaches its end: the run waits for them.
    const int frames = mediaSeconds * BenchMedia::FPS;
    const int expected = rate > 1.0 ? frames / 2 : frames;
    const FrameCounts &c = static_cast<Decoder *>(win.decoder())->Counts();
    interval.frames = frames;
    QObject::connect(win.decoder(), &Decoder::Paint, &win,
                     [&](AVFrame *picture) { interval.Released(picture, c); }, Qt::DirectConnection);

    fitArea(&win);
    WMedia *row = openCourse(&win);
    if (!row) {
        std::fprintf(stderr, "compare_app: the course did not open\n");
        return 1;
    }
    fitArea(&win);   // the side panel may have changed with the course
    win.playerArea()->Foot()->Rate()->SetValue(int(rate * 10 + 0.5) - 5, false);
    win.openItem(row);
    bool ok = BenchMedia::WaitUntil([&] { return win.position >= mediaSeconds; }, TIMEOUT_MS);
    const int played = int(win.position);
    // The pictures still on their way: in the frame queue, then in the window's
    // event queue until the renderer has drawn or replaced each of them.
    MVideo *renderer = win.playerArea()->Renderer();
    ok = ok && BenchMedia::WaitUntil([&] { return interval.done.load(); }, DRAIN_MS);
    ok = ok && BenchMedia::WaitUntil([&] { return renderer->Drawn() + renderer->Replaced() >= interval.painted; },
                                     DRAIN_MS);
    const int received = renderer->Received(), drawn = renderer->Drawn(), replaced = renderer->Replaced();
    const QSize area = win.playerArea()->size();
    std::printf("pictures media_frames=%d expected=%d media_s=%d area=%dx%d", frames, expected, played,
                area.width(), area.height());
    // The interval's pictures released to Paint and released late, then the
    // engine's counts as the interval ended: frames decoded, dropped by the
    // rate rule, dropped because the queue ran low (counted as frames leave the
    // decoder, up to a frame queue ahead of the sound), dropped because the
    // pictures handed out before them had not been freed yet.
    std::printf(" engine=painted:%d,late:%d,decoded:%d,dropped_rate:%d,dropped_queue:%d,dropped_behind:%d",
                interval.painted, interval.late, interval.decoded, interval.droppedRate, interval.droppedQueue,
                interval.droppedBehind);
    if (interval.unknown > 0)
        std::printf(",untimed:%d", interval.unknown);
    // What the renderer made of the pictures it was given (up to now: the
    // interval's and any after them).
    std::printf(" renderer=received:%d,drawn:%d,replaced:%d%s\n", received, drawn, replaced,
                ok ? "" : " (the interval's pictures did not all arrive)");
    std::fflush(stdout);
    win.stopSession(true, true);   // waits for the engine's thread
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--media") {
        const QString media = BenchMedia::File();
        if (media.isEmpty()) {
            std::fprintf(stderr, "compare_app: ffmpeg could not make the media\n");
            return 1;
        }
        std::printf("%s\n", qPrintable(media));
        return 0;
    }
    if (mode == "--prepare" && argc > 2) {
        QApplication app(argc, argv);
        Startup::prepareApplication();
        return prepare(QString::fromLocal8Bit(argv[2]));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: compare_app <rate> <media-seconds> | --media | --prepare <file>\n");
        return 2;
    }
    return measure(argc, argv, QString(argv[1]).toDouble(), QString(argv[2]).toInt());
}
