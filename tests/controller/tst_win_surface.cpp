// The main window's drawing surface: without GPU rendering the window is
// raster-only (no OpenGL driver in the process); choosing the GPU renderer
// later makes the native window again so that the OpenGL picture reaches the
// screen, in the same place, size and state, still taking the keys.

#include "controller/Win.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "render/MVideo.h"
#include "render/MVideoG.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "shell/Startup.h"
#include "support/TestEnv.h"

#include <QOpenGLContext>
#include <QScreen>
#include <QWindow>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {
// A 4:2:0 frame of one colour.
AVFrame *plainFrame(int width, int height, int y, int u, int v)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 32) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    memset(f->data[0], y, size_t(f->linesize[0]) * height);
    memset(f->data[1], u, size_t(f->linesize[1]) * height / 2);
    memset(f->data[2], v, size_t(f->linesize[2]) * height / 2);
    return f;
}

bool openGLAvailable()
{
    QOpenGLContext context;
    return QGuiApplication::platformName() == "xcb" && context.create();
}

QSurface::SurfaceType surface(QWidget *w)
{
    return w->windowHandle() ? w->windowHandle()->surfaceType() : QSurface::RasterSurface;
}
} // namespace

class TestWinSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
    }

    void startsRasterOnlyWithoutGpu()
    {
        CONFIG->vgpu = false;
        Startup::chooseSurface(CONFIG->vgpu);
        Win win;
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QCOMPARE(surface(&win), QSurface::RasterSurface);
    }

    void gpuRendererRemakesTheWindow_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("normal") << false;
        QTest::newRow("full screen") << true;
    }

    // A red 4:2:0 picture drawn by the GPU renderer must be on the screen.
    void gpuRendererRemakesTheWindow()
    {
        if (!openGLAvailable())
            KV_SKIP("needs an X display with OpenGL");
        QFETCH(bool, fullScreen);
        CONFIG->vgpu = false;
        Startup::chooseSurface(false);
        Win win;
        win.setGeometry(40, 30, 900, 600);
        if (fullScreen)
            win.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        win.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&win));
        const QRect before = win.geometry();
        QCOMPARE(surface(&win), QSurface::RasterSurface);

        CONFIG->vgpu = true;
        win.playerArea()->ChooseRenderer();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QCOMPARE(surface(&win), QSurface::RasterGLSurface);
        QCOMPARE(win.isFullScreen(), fullScreen);
        QTRY_COMPARE(win.geometry(), before);
        QTRY_VERIFY(win.isActiveWindow());   // keys still reach the window
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));

        MVideo *video = win.playerArea()->Renderer();
        QVERIFY(qobject_cast<MVideoG *>(video->Widget()));
        win.playerArea()->Logo()->hide();   // stacked above the renderer while no item plays
        video->Show(64, 48);
        video->SetFrame(plainFrame(64, 48, 81, 90, 240));   // about (255, 0, 0)
        const QPoint centre = video->Widget()->mapToGlobal(video->Widget()->rect().center());
        QColor seen;
        const bool red = QTest::qWaitFor([&] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            seen = screen.pixelColor(centre);
            return seen.red() > 200 && seen.green() < 60 && seen.blue() < 60;
        }, 3000);
        QVERIFY2(red, qPrintable(QString("screen shows (%1, %2, %3)").arg(seen.red()).arg(seen.green()).arg(seen.blue())));
        CONFIG->vgpu = false;
    }
};

KV_TEST_MAIN(TestWinSurface)
#include "tst_win_surface.moc"
