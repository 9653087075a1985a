// One playback run of the whole program for compare.sh: the main window with
// its player area at 1280x720, CPU renderer, sound to the sound server, the
// course from the in-process local course service and the 1080p30 file already
// complete in the course folder (nothing is streamed). Plays from second 0 at
// one rate until the given number of media seconds has passed, then quits.
// Prints one line of figures:
//   first_frame_ms=<from process start> open_ms=<from openItem to the first frame>
//   setup_cpu_s=<CPU spent before openItem> shown=<pictures> media_s=<played> area=<w>x<h>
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
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <atomic>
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

class Run
{
public:
    ~Run()
    {
        if (win)
            win->stopSession(true, true);   // waits for the engine's thread
        delete win;
    }
    bool setUp(const QString &media, QString *error);
    bool play(double rate, int mediaSeconds);

private:
    bool importPackage(QString *error);
    bool openCourse();
    bool placeFile(const QString &media);
    void fitArea();

    DevServer server;
    Win *win = nullptr;
    WMedia *row = nullptr;
    std::atomic<double> firstPaintMs{-1};
    double openMs = -1;
    double setupCpu = 0;
    std::atomic<int> paints{0};
};

bool Run::setUp(const QString &media, QString *error)
{
    const qint64 size = QFileInfo(media).size();
    const QString certs = TestEnv::root() + "/certs";
    if (!DevServer::makeCertificates(certs, error) || !server.useCertificates(certs, error)
        || !server.start(0, error))
        return false;
    server.state().setRoot(TestEnv::root() + "/service-root");
    if (!server.state().addPackage(package(), error))
        return false;
    server.state().setCourseData(CID, courseData(size), 2);
    Hosts::set(server.hostPort(), server.hostPort(), server.hostPort(), certs + "/ca.crt");
    if (!TestEnv::openDatabase() || !importPackage(error))
        return false;
    CONFIG->vgpu = false;    // the CPU renderer
    CONFIG->pratea = true;   // no speed warning dialog
    CONFIG->pcont = false;   // start at second 0
    win = new Win();
    QObject::connect(win->decoder(), &Decoder::Paint, win, [this](AVFrame *) {
        // Player thread; the player area owns and frees the frame.
        double none = -1;
        firstPaintMs.compare_exchange_strong(none, sinceProcessStartMs());
        ++paints;
    }, Qt::DirectConnection);
    if (!openCourse() || !placeFile(media)) {
        *error = "the course did not open or the file could not be placed";
        return false;
    }
    fitArea();
    return true;
}

bool Run::importPackage(QString *error)
{
    const QString path = TestEnv::root() + "/compare.kvpkg";
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(package()).toJson());
    out.close();
    *error = PackageImport::importFile(path);
    return error->isEmpty();
}

bool Run::openCourse()
{
    win->openCourse(QByteArray::fromHex(LID), QByteArray::fromHex(CID));
    return QTest::qWaitFor([this] { return (row = win->sidePanel()->findChild<WMedia *>()) != nullptr; },
                           TIMEOUT_MS);
}

// The whole file in the course folder, as a finished download leaves it.
bool Run::placeFile(const QString &media)
{
    const QString target = row->folder.filePath(row->fileName());
    QFile::remove(target);
    return row->folder.mkpath(".") && QFile::copy(media, target);
}

// Grows the window by what the player area lacks of AREA.
void Run::fitArea()
{
    for (int i = 0; i < 3 && win->playerArea()->size() != AREA; ++i) {
        win->resize(win->size() + AREA - win->playerArea()->size());
        QTest::qWait(100);
    }
}

bool Run::play(double rate, int mediaSeconds)
{
    win->playerArea()->Foot()->Rate()->SetValue(int(rate * 10 + 0.5) - 5, false);
    // What the scaffolding (service, certificates, import) cost is kept apart.
    setupCpu = BenchMedia::CpuSeconds() + BenchMedia::ChildCpuSeconds();
    openMs = sinceProcessStartMs();
    win->openItem(row);
    if (!QTest::qWaitFor([this] { return firstPaintMs >= 0; }, TIMEOUT_MS))
        return false;
    fitArea();   // the side panel may have changed with the item
    const bool ok = QTest::qWaitFor([&] { return win->position >= mediaSeconds; }, TIMEOUT_MS);
    const int shown = paints;
    const QSize area = win->playerArea()->size();
    std::printf("first_frame_ms=%.0f open_ms=%.0f setup_cpu_s=%.2f shown=%d media_s=%d area=%dx%d\n",
                firstPaintMs.load(), firstPaintMs - openMs, setupCpu, shown, int(win->position), area.width(),
                area.height());
    std::fflush(stdout);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    const QString media = BenchMedia::File();   // the user's cache, before isolation
    if (media.isEmpty()) {
        std::fprintf(stderr, "compare_app: ffmpeg could not make the media\n");
        return 1;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--media") {
        std::printf("%s\n", qPrintable(media));
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: compare_app <rate> <media-seconds> | --media\n");
        return 2;
    }
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestEnv::prepareApplication();
    Run run;
    QString error;
    if (!run.setUp(media, &error)) {
        std::fprintf(stderr, "compare_app: %s\n", qPrintable(error));
        return 1;
    }
    return run.play(QString(argv[1]).toDouble(), QString(argv[2]).toInt()) ? 0 : 1;
}
