// The whole program's side of compare.sh. Three modes:
//   compare_app --media                       prints the 1080p30 file's path (made once)
//   compare_app --prepare <file>              fills the data folder of $XDG_DATA_HOME: the
//       course imported and opened once (with an in-process local service) and the file
//       complete in its course folder, as a finished download leaves it; writes the
//       service's content folder to $KV_CONTENT for the separate local service
//   compare_app <rate> <media-seconds>        one measured run: the program's own start-up
//       on that data folder (CPU renderer, sound to the sound server, the course service
//       in another process), the course opened, the item played from second 0 at one
//       rate until the given number of media seconds has passed
// A measured run prints one line of figures:
//   first_frame_ms=<process start to the first picture's paint> open_ms=<openItem to it>
//   window_ms=<process start to the main window built> course_ms=<to the item row shown>
//   shown=<pictures> media_s=<played> area=<w>x<h>
// CPU time and peak memory are taken from outside (/usr/bin/time), as for the
// other players. GUI thread only, apart from the Paint counter.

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
#include <ctime>
#include <unistd.h>

namespace {
const char *LID = "5a00000000000000000000c1";
const char *CID = "c000000000000000000000c1";
const char *CDN = "00112233445566778899aabbccddeec1";
const char *VIDEO = "5f00000000000000000000c1";
// The player area every player in the comparison gets.
const QSize AREA(1280, 720);
// A start or a stretch that takes longer than this counts as failed.
constexpr int TIMEOUT_MS = 180000;

// Milliseconds since this process was started by the kernel (10 ms steps:
// the start time is kept in clock ticks).
double sinceProcessStartMs()
{
    QFile stat("/proc/self/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name (which may hold spaces); starttime is field 22.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startS = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 - startS) * 1000.0;
}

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

// Runs the event loop, as the program's own does (blocking until something
// happens), until done() holds or the time is up. done() is checked every
// 20 ms; QTest::qWaitFor would instead sleep 10 ms between event rounds,
// delaying every picture and waking the GUI thread a hundred times a second.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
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
    return done();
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
    waitUntil([&] { return (row = win->sidePanel()->findChild<WMedia *>()) != nullptr; }, TIMEOUT_MS);
    return row;
}

// Grows the window by what the player area lacks of AREA.
void fitArea(Win *win)
{
    for (int i = 0; i < 3 && win->playerArea()->size() != AREA; ++i) {
        win->resize(win->size() + AREA - win->playerArea()->size());
        waitUntil([win] { return win->playerArea()->size() == AREA; }, 200);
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

// ---- a measured run ----

// Notes when the renderer starts painting after the first picture arrived.
class FirstPicture : public QObject
{
public:
    double ms = -1;
    std::atomic<int> pictures {0};
    bool arrived = false;

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && arrived && ms < 0)
            ms = sinceProcessStartMs();
        return false;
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
    Win win;
    const double windowMs = sinceProcessStartMs();

    FirstPicture first;
    QObject::connect(win.decoder(), &Decoder::Paint, &win, [&first](AVFrame *) { ++first.pictures; },
                     Qt::DirectConnection);
    // Queued after the player area's own slot: the renderer holds the picture now.
    QObject::connect(win.decoder(), &Decoder::Paint, &win, [&first, &win](AVFrame *) {
        if (!first.arrived) {
            first.arrived = true;
            win.playerArea()->Renderer()->Widget()->installEventFilter(&first);
        }
    }, Qt::QueuedConnection);

    fitArea(&win);
    WMedia *row = openCourse(&win);
    const double courseMs = sinceProcessStartMs();
    if (!row) {
        std::fprintf(stderr, "compare_app: the course did not open\n");
        return 1;
    }
    fitArea(&win);   // the side panel may have changed with the course
    win.playerArea()->Foot()->Rate()->SetValue(int(rate * 10 + 0.5) - 5, false);
    const double openMs = sinceProcessStartMs();
    win.openItem(row);
    if (!waitUntil([&] { return first.ms >= 0; }, TIMEOUT_MS))
        return 1;
    const bool ok = waitUntil([&] { return win.position >= mediaSeconds; }, TIMEOUT_MS);
    const int shown = first.pictures;
    const QSize area = win.playerArea()->size();
    std::printf("first_frame_ms=%.0f open_ms=%.0f window_ms=%.0f course_ms=%.0f shown=%d media_s=%d area=%dx%d\n",
                first.ms, first.ms - openMs, windowMs, courseMs, shown, int(win.position), area.width(),
                area.height());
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
