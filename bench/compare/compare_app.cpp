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
// A counted run prints one line: what became of the pictures (see PictureCount),
//   pictures signals=<Paint signals> painted=<painted> replaced=<replaced unpainted>
//   media_frames=<frames of the played interval> expected=<the same, halved above 1.0x
//   by the rate rule> media_s=<played> area=<w>x<h> engine=<the engine's own counts>
// Time, CPU and memory are measured on the shipped program by playrun, not here.
// GUI thread only, apart from the Paint signal counter.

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

namespace {
const char *LID = "5a00000000000000000000c1";
const char *CID = "c000000000000000000000c1";
const char *CDN = "00112233445566778899aabbccddeec1";
const char *VIDEO = "5f00000000000000000000c1";
// The player area every player in the comparison gets.
const QSize AREA(1280, 720);
// A start or a stretch that takes longer than this counts as failed.
constexpr int TIMEOUT_MS = 180000;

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

// Counts the pictures the renderer gets (Paint signals) and what became of
// them: painted (a paint of the renderer's widget with a new picture in hand),
// or replaced by the next one before a paint came.
class PictureCount : public QObject
{
public:
    std::atomic<int> signals_ {0};   // Paint signals, counted on the engine's thread
    int painted = 0;
    int replaced = 0;
    bool fresh = false;   // a picture arrived that the widget has not painted yet

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && fresh) {
            ++painted;
            fresh = false;
        }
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

    PictureCount count;
    QObject::connect(win.decoder(), &Decoder::Paint, &win, [&count](AVFrame *) { ++count.signals_; },
                     Qt::DirectConnection);
    // Queued after the player area's own slot: the renderer holds the picture now.
    QObject::connect(win.decoder(), &Decoder::Paint, &win, [&count, &win](AVFrame *) {
        static bool filtered = false;
        if (!filtered) {
            filtered = true;
            win.playerArea()->Renderer()->Widget()->installEventFilter(&count);
        }
        if (count.fresh)
            ++count.replaced;
        count.fresh = true;
    }, Qt::QueuedConnection);

    fitArea(&win);
    WMedia *row = openCourse(&win);
    if (!row) {
        std::fprintf(stderr, "compare_app: the course did not open\n");
        return 1;
    }
    fitArea(&win);   // the side panel may have changed with the course
    win.playerArea()->Foot()->Rate()->SetValue(int(rate * 10 + 0.5) - 5, false);
    win.openItem(row);
    const bool ok = BenchMedia::WaitUntil([&] { return win.position >= mediaSeconds; }, TIMEOUT_MS);
    const int signalsSeen = count.signals_;
    const int played = int(win.position);
    // Media frames of the played interval; above 1.0x the rate rule drops every
    // other one before scaling, by design.
    const int frames = played * BenchMedia::FPS;
    const int expected = rate > 1.0 ? frames / 2 : frames;
    const QSize area = win.playerArea()->size();
    std::printf("pictures signals=%d painted=%d replaced=%d media_frames=%d expected=%d media_s=%d area=%dx%d",
                signalsSeen, count.painted, count.replaced, frames, expected, played, area.width(), area.height());
    // The engine's own accounting of the open: frames decoded, dropped by the
    // rate rule, dropped because the queue ran low, released to Paint, late.
    const FrameCounts &c = static_cast<Decoder *>(win.decoder())->Counts();
    std::printf(" engine=decoded:%d,dropped_rate:%d,dropped_queue:%d,painted:%d,late:%d\n", int(c.decoded),
                int(c.droppedRate), int(c.droppedQueue), int(c.painted), int(c.late));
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
