// End to end: the package's watermark reaches the picture. The demo course is
// made, imported and opened in the whole window against the in-process local
// course service; its first video plays on the CPU path and the renderer's
// pixels show the demo's amber mark in the corner its placement table names.
// A package whose watermark set is broken does not open: "Course Overlay.".

#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Service.h"
#include "controller/Win.h"
#include "lessons/MError.h"
#include "media/Decoder.h"
#include "player/WMain.h"
#include "render/MVideo.h"
#include "shell/Config.h"
#include "support/ShownRows.h"
#include "support/LocalService.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>

namespace {
// The demo's first video (640 x 360, before any exam) and its watermark
// (tools/demo): a 64 x 24 amber bar, 8 pixels from the bottom right corner
// during the first 30 seconds.
const char *FIRST_VIDEO = "5f1e0c2a9b3d4e6f7a8b9c11";
constexpr int VIDEO_W = 640, VIDEO_H = 360;
constexpr int MARK_W = 64, MARK_H = 24, MARGIN = 8;
const QColor AMBER(0xff, 0xb0, 0x00);
// Colour distance allowed after lossy WebP, YUV and scaling.
constexpr int COLOUR_TOLERANCE = 40;
// Making the demo: about 5 s on an idle machine; shared machines are slower.
constexpr int MAKE_TIMEOUT_MS = 180000;
constexpr int OPEN_WAIT_MS = 20000;
// Frames painted before the picture is read (the first may precede a resize).
constexpr int FRAMES_BEFORE_READING = 5;

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= COLOUR_TOLERANCE && qAbs(a.green() - b.green()) <= COLOUR_TOLERANCE
           && qAbs(a.blue() - b.blue()) <= COLOUR_TOLERANCE;
}

QString describe(QColor c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

class TestOverlay : public QObject
{
    Q_OBJECT

    LocalService server;
    Win *win = nullptr;
    QString demo;
    QJsonObject package;

    QByteArray lid() const { return QByteArray::fromHex(package.value("lid").toString().toLatin1()); }
    QByteArray cid() const
    {
        return QByteArray::fromHex(
            package.value("courses").toArray().at(0).toObject().value("_id").toString().toLatin1());
    }

    WMedia *row(const QByteArray &id) const
    {
        for (WMedia *media : ShownRows::all<WMedia>(win))
            if (media->id == id)
                return media;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        demo = TestEnv::root() + "/demo";
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start("bash", {TestEnv::sourceDir() + "/tools/demo/make-demo.sh", demo});
        QVERIFY(make.waitForFinished(MAKE_TIMEOUT_MS));
        QCOMPARE(make.exitCode(), 0);
        QFile pkg(demo + "/demo.kvpkg");
        QVERIFY(pkg.open(QIODevice::ReadOnly));
        package = QJsonDocument::fromJson(pkg.readAll()).object();
        QVERIFY(package.value("user").toObject().contains("overlay"));

        QString error;
        QVERIFY2(server.begin(&error), qPrintable(error));
        server.state().setRoot(demo);
        QVERIFY2(server.state().loadRoot(&error), qPrintable(error));

        QVERIFY(TestEnv::openDatabase());
        QCOMPARE(PackageFile::import(package), QString());
        CONFIG->vgpu = false;     // the CPU renderer's pixels are read back
        CONFIG->pcont = false;    // from the start: the first placement period
        CONFIG->vlow = false;     // the full-size variant
        win = new Win();
        win->resize(900, 600);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win));
    }

    void cleanupTestCase()
    {
        delete win;
    }

    void markShowsInThePicture()
    {
        win->openCourse(lid(), cid());
        WMedia *video = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(video = row(QByteArray::fromHex(FIRST_VIDEO)), OPEN_WAIT_MS);
        QSignalSpy painted(win->decoder(), &Decoder::Paint);
        win->openItem(video);
        QTRY_VERIFY_WITH_TIMEOUT(painted.count() >= FRAMES_BEFORE_READING, OPEN_WAIT_MS);
        win->playPause(0);
        QCoreApplication::processEvents();

        QWidget *renderer = win->playerArea()->Renderer()->Widget();
        const QImage shot = renderer->grab().toImage();
        QVERIFY(!shot.isNull());
        const double sx = double(shot.width()) / VIDEO_W, sy = double(shot.height()) / VIDEO_H;
        auto at = [&](int x, int y) { return shot.pixelColor(qRound(x * sx), qRound(y * sy)); };
        // Inside the mark (away from its edges, which scaling blurs).
        const int right = VIDEO_W - MARGIN - MARK_W, top = VIDEO_H - MARGIN - MARK_H;
        for (const QPoint &p : {QPoint(right + 8, top + 6), QPoint(right + MARK_W / 2, top + MARK_H / 2),
                                QPoint(right + MARK_W - 8, top + MARK_H - 6)}) {
            QVERIFY2(near(at(p.x(), p.y()), AMBER), qPrintable(describe(at(p.x(), p.y()))));
        }
        // The other corners belong to later periods: not marked now.
        const QColor topLeft = at(MARGIN + MARK_W / 2, MARGIN + MARK_H / 2);
        QVERIFY2(!near(topLeft, AMBER), qPrintable(describe(topLeft)));
        win->stopSession(false, false);
    }

    void brokenSetDoesNotOpen()
    {
        QJsonObject user = package.value("user").toObject();
        QJsonObject overlay = user.value("overlay").toObject();
        overlay.insert("period", 0);
        user.insert("overlay", overlay);
        QJsonObject broken = package;
        broken.insert("user", user);
        QString error;
        QVERIFY2(server.state().addPackage(broken, &error), qPrintable(error));
        QCOMPARE(PackageFile::import(broken), QString());
        win->closeCourse(0, 0, QString());
        win->openCourse(lid(), cid());
        MError *panel = win->playerArea()->Error();
        QTRY_COMPARE_WITH_TIMEOUT(panel->Message()->text(), Service::tr("Course Overlay."), OPEN_WAIT_MS);
        QVERIFY(panel->isVisible());
    }
};

KV_TEST_MAIN(TestOverlay)
#include "tst_overlay.moc"
