// The player area: renderer placement, bars that hide after idle ticks, and
// which panel shows after each operation.
#include "support/TestEnv.h"

#include "content/WMedia.h"
#include "lessons/MError.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WHead.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "shell/BButton.h"
#include "shell/WSlider.h"

#include "render/MImage.h"
#include "render/MVideo.h"
#include "shell/Config.h"

#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

extern "C" {
#include <libavutil/frame.h>
}

// Plays the part of the player for a WMain: the tests call ShowLoading, OnStarted, OnPaint,
// CloseItem and ShowError themselves and then check which child widgets are hidden and where they
// lie. Items are WMedia objects built from small JSON documents, with null pointers for what these
// tests do not need. Most checks use isHidden, which tells a widget's own state even when a parent
// is not on screen. CONFIG is shared by all the tests, so a test that changes a setting puts it
// back.
class TestMain : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other tests, so the setting is in place before the first
    // renderer is made.
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        CONFIG->vgpu = false;
    }

    void rendererPlacedAndReplaced()
    {
        WMain main;
        main.resize(1000, 800);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        WMedia video(QJsonObject{{"type", "vid"}, {"name", "Lecture"}, {"time", 60000}}, 1, nullptr, nullptr,
                     nullptr, QDir(), nullptr);
        main.OnStarted(&video, 1280, 720);
        QVERIFY(main.Renderer());
        QPointer<QWidget> first = main.Renderer()->Widget();
        QVERIFY(first->isVisible());
        // The video keeps its 16:9 shape: at width 1000 it is 562.5 high, rounded to 563, and (800
        // - 563) / 2 puts its top at 118.
        QCOMPARE(first->geometry(), QRect(0, 118, 1000, 563));
        main.resize(2000, 800);
        // Now the height is the limit: 800 * 16 / 9 gives a width of 1422, and (2000 - 1422) / 2
        // leaves 289 on the left. The resize alone has to move the widget, with no new frame or
        // start.
        QCOMPARE(first->geometry(), QRect(289, 0, 1422, 800));

        // Closing hides the renderer's widget but keeps it, so that the next item can use it
        // again.
        main.CloseItem();
        QVERIFY(first->isHidden());
        main.OnStarted(&video, 1280, 720);   // same settings: same renderer
        QCOMPARE(main.Renderer()->Widget(), first.data());

        // A changed setting takes effect at the next start, where the renderer is replaced. The
        // QPointer turns null when the old widget is destroyed, which must have happened by the
        // time OnStarted returns.
        CONFIG->vquality = 2;
        main.CloseItem();
        main.OnStarted(&video, 1280, 720);
        QVERIFY(first.isNull());   // the old renderer is gone
        QVERIFY(main.Renderer()->Widget()->isVisible());
        CONFIG->vquality = 1;
    }

    void frameFinishesLoading()
    {
        WMain main;
        main.show();
        main.ShowLoading(0.5, "");
        QVERIFY(!main.Load()->isHidden());
        // No renderer yet: the frame is freed, not leaked (only our own
        // reference to its picture stays).
        AVFrame *frame = av_frame_alloc();
        // Format and size have to be set before av_frame_get_buffer, which works out the planes
        // from them.
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = 16;
        frame->height = 16;
        QCOMPARE(av_frame_get_buffer(frame, 0), 0);
        // A second reference keeps the buffer alive after the frame is gone, so its count can
        // still be read. It is 2 here and falls to 1 once OnPaint has freed the frame.
        AVBufferRef *picture = av_buffer_ref(frame->buf[0]);
        // OnPaint takes ownership of the frame, also when there is nothing to draw it on; the
        // caller must not free it again.
        main.OnPaint(frame);
        QVERIFY(main.Load()->isHidden());
        QCOMPARE(av_buffer_get_ref_count(picture), 1);
        av_buffer_unref(&picture);
    }

    void pictures()
    {
        QDir data(TestEnv::root() + "/course/data");
        QVERIFY(data.mkpath("."));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(data.filePath("course.png")));
        QVERIFY(image.save(data.filePath("talk.png")));

        WMain main;
        main.resize(600, 400);
        main.show();
        main.ShowLoading(0, "");
        // Also gives the area the folder in which the audio item's picture is found below, so this
        // has to come before that item starts.
        main.OpenCourse("course.png", data);
        QVERIFY(main.Load()->isHidden());
        QVERIFY(!main.Picture()->isHidden());
        QCOMPARE(main.Picture()->geometry(), QRect(0, 0, 600, 400));

        WMedia video(QJsonObject{{"type", "vid"}, {"name", "Lecture"}, {"time", 60000}}, 1, nullptr, nullptr,
                     nullptr, QDir(), nullptr);
        main.OnStarted(&video, 640, 360);
        QVERIFY(main.Picture()->isHidden());   // the video replaces the picture
        main.CloseItem();

        WMedia audio(QJsonObject{{"type", "aud"}, {"name", "Talk"}, {"time", 5000}, {"img", "talk.png"}}, 2,
                     nullptr, nullptr, nullptr, QDir(), nullptr);
        // An item without video starts with size 0 x 0. The renderer left from the video stays but
        // is hidden, and the item's own picture is shown instead.
        main.OnStarted(&audio, 0, 0);
        QVERIFY(main.Renderer()->Widget()->isHidden());
        QVERIFY(!main.Picture()->isHidden());
        QVERIFY(!main.Foot()->isHidden());

        // Shows the picture without the controls, although the audio item was started and not
        // closed.
        main.ShowPicture();
        QVERIFY(!main.Picture()->isHidden());
        QVERIFY(main.Foot()->isHidden());
        main.OpenCourse("missing.png", data);   // a picture that does not load hides it
        QVERIFY(main.Picture()->isHidden());
    }

    // Logo, loading and error panels each cover the whole area and lie on top of one another, so
    // showing one depends on hiding the others. The foot keeps its height of 125 at the bottom
    // (500 - 125 = 375), and the side button starts 48 from the right and bottom edges.
    void layoutFillsArea()
    {
        WMain main;
        main.resize(800, 500);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.Logo()->geometry(), QRect(0, 0, 800, 500));
        QCOMPARE(main.Head()->geometry(), QRect(0, 0, 800, 70));
        QCOMPARE(main.Load()->geometry(), QRect(0, 0, 800, 500));
        QCOMPARE(main.Error()->geometry(), QRect(0, 0, 800, 500));
        QCOMPARE(main.Foot()->geometry(), QRect(0, 375, 800, 125));
        QCOMPARE(main.SideButton()->pos(), QPoint(752, 452));
        QVERIFY(main.Foot()->isHidden());   // nothing has started
    }

    void idleTicksHideBars()
    {
        QWidget window;
        // The window owns this object and deletes it, so it is not on the stack. It is a child
        // because the full-screen state belongs to the window around the player.
        auto *main = new WMain(&window);
        main->resize(800, 500);
        window.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WMedia item(QJsonObject{{"type", "vid"}, {"name", "Lecture"}, {"time", 60000}}, 1, nullptr, nullptr,
                    nullptr, QDir(), nullptr);
        main->ShowLoading(0, "");
        main->OnStarted(&item, 1280, 720);
        QVERIFY(main->Started());
        QVERIFY(main->Load()->isHidden());
        QVERIFY(!main->Foot()->isHidden());
        // The item's time is in milliseconds, the slider's range in seconds: 60000 becomes 60.
        QCOMPARE(main->Foot()->Slider()->maximum(), 60);
        // Each call with false is one idle tick. Two leave everything as it is; the third hides
        // both bars and the cursor.
        main->ShowControls(false);
        main->ShowControls(false);
        QVERIFY(!main->Head()->isHidden());
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
        main->ShowControls(false);   // third idle second
        QVERIFY(main->Head()->isHidden());
        QVERIFY(main->Foot()->isHidden());
        QCOMPARE(main->cursor().shape(), Qt::BlankCursor);
        // Further ticks change nothing; the bars must not come back by themselves.
        main->ShowControls(false);
        QVERIFY(main->Head()->isHidden());
        main->ShowControls(true);   // one mouse movement brings them back
        QVERIFY(!main->Head()->isHidden());
        QVERIFY(!main->Foot()->isHidden());
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
    }

    void closeItemHidesFoot()
    {
        WMain main;
        main.show();
        WMedia item(QJsonObject{{"type", "aud"}, {"name", "Talk"}, {"time", 5000}}, 1, nullptr, nullptr, nullptr,
                    QDir(), nullptr);
        main.OnStarted(&item, 0, 0);
        QVERIFY(!main.Foot()->isHidden());
        main.CloseItem();
        QVERIFY(!main.Started());
        QVERIFY(main.Foot()->isHidden());
        main.ShowControls(true);   // never shown while nothing has started
        QVERIFY(main.Foot()->isHidden());
    }

    // The head still hides after three ticks, but the cursor goes only in full screen; in a normal
    // window the user needs it for whatever lies outside the player.
    void idleOutsideFullScreenKeepsCursor()
    {
        WMain main;
        main.show();
        for (int i = 0; i < 3; ++i)
            main.ShowControls(false);
        QVERIFY(main.Head()->isHidden());
        QCOMPARE(main.cursor().shape(), Qt::ArrowCursor);
    }

    // The idle view's mark is drawn from the packaged SVG: opaque in its
    // middle, transparent in its corners.
    void logoDrawn()
    {
        WLogo logo;
        QPixmap mark;
        // The mark is found by what it holds, the label with a non-empty pixmap, so the test needs
        // no name for it. Without such a label the null check below fails.
        for (QLabel *label : logo.findChildren<QLabel *>())
            if (label->pixmap() && !label->pixmap()->isNull())
                mark = *label->pixmap();
        QVERIFY(!mark.isNull());
        const QImage image = mark.toImage();
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 4)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void loadingThenError()
    {
        WMain main;
        main.resize(600, 400);
        main.show();
        QVERIFY(!main.Logo()->isHidden());
        main.ShowLoading(0.4, "");
        QVERIFY(main.Logo()->isHidden());
        QVERIFY(!main.Load()->isHidden());
        // The error takes the place of the loading panel by itself; the caller does not hide that
        // first.
        main.ShowError(601, -22, "");
        QVERIFY(main.Load()->isHidden());
        QVERIFY(!main.Error()->isHidden());
        main.ShowLoading(0, "");   // a new opening hides the error again
        QVERIFY(main.Error()->isHidden());
    }

    void errorWhileIdleIsVisible()
    {
        // The logo lies above the panels; a notice at start must not hide under it.
        WMain main;
        main.resize(600, 400);
        main.show();
        main.ShowError(1, 0, "");
        QVERIFY(!main.Error()->isHidden());
        QVERIFY(main.Logo()->isHidden());
        main.ShowLogo();
        QVERIFY(main.Error()->isHidden());
        QVERIFY(!main.Logo()->isHidden());
        main.ShowError(0, 0, "");   // code 0 leaves the idle view alone
        QVERIFY(!main.Logo()->isHidden());
    }

    void sideIcons_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QString>("icon");
        // While closed, the icon does not depend on the direction: vertical is set here and the
        // plain icon is still expected.
        QTest::newRow("closed") << false << true << ":/img/side.svg";
        QTest::newRow("open beside") << true << false << ":/img/side_on.svg";
        QTest::newRow("open below") << true << true << ":/img/side_on_v.svg";
    }

    void sideIcons()
    {
        QFETCH(bool, open);
        QFETCH(bool, vertical);
        QFETCH(QString, icon);
        WMain main;
        main.SetSidebarVertical(vertical);
        main.SetSidebarOpen(open);
        // Icons cannot be compared directly, so both are drawn at the same size and their pixels
        // compared. The area's own button and the one in the foot have to change together.
        const QImage expected = QIcon(icon).pixmap(22, 22).toImage();
        QCOMPARE(main.SideButton()->icon().pixmap(22, 22).toImage(), expected);
        QCOMPARE(main.Foot()->SideButton()->icon().pixmap(22, 22).toImage(), expected);
    }

    // The first flag hides Max and the second hides Full, and either of them brings up Norm. With
    // both false there is nothing to return from, so Norm is hidden.
    void headWindowButtons()
    {
        WHead head;
        head.SetWindowState(true, false);
        QVERIFY(!head.Norm()->isHidden());
        QVERIFY(head.Max()->isHidden());
        QVERIFY(!head.Full()->isHidden());
        head.SetWindowState(false, true);
        QVERIFY(!head.Norm()->isHidden());
        QVERIFY(!head.Max()->isHidden());
        QVERIFY(head.Full()->isHidden());
        head.SetWindowState(false, false);
        QVERIFY(head.Norm()->isHidden());
    }
};

KV_TEST_MAIN(TestMain)
#include "tst_main.moc"
