// Settings reach a playing video at once: the player area moves the video to
// a renderer of the new kind, and the engine's video graph is built again so
// that the frames that follow are of the kind that renderer draws.

#include "shell/BButton.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Win.h"
#include "downloads/SDownloads.h"
#include "media/Decoder.h"
#include "media/Overlay.h"
#include "player/WMain.h"
#include "render/MVideo.h"
#include "settings/SSettings.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {
// Opening a local fixture and playing it a while, with the null sink's start-up delay.
constexpr int OPEN_TIMEOUT_MS = 10000;
constexpr int FRAMES_TIMEOUT_MS = 10000;
// The fixture's picture, as the GPU path paints it, and the renderer size the
// CPU path scales it to.
const QSize DECODED_SIZE(160, 120);
const QSize CPU_SIZE(80, 60);
} // namespace

class TestApply : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Decoder *decoder = nullptr;
    QList<QSize> sizes;   // sizes of the painted frames, in order

    // Frames painted since index, of the given size.
    int paintedSince(int index, QSize size) const
    {
        int n = 0;
        for (int i = index; i < sizes.size(); ++i)
            n += sizes.at(i) == size ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        QVERIFY(dir.isValid());
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
        qRegisterMetaType<WMedia *>("WMedia*");   // as the content view does, before any engine
        decoder = new Decoder;
        QCOMPARE(decoder->Prepare(dir.path(), "/", Overlay::Default()), 0);
        decoder->SetSize(CPU_SIZE);
        connect(decoder, &Decoder::Paint, this, [this](AVFrame *frame) {
            sizes << QSize(frame->width, frame->height);
            av_frame_free(&frame);
        });
    }

    void cleanupTestCase()
    {
        decoder->Stop(true);
        delete decoder;
        CONFIG->vgpu = false;
        CONFIG->vquality = 1;
    }

    // While a video plays: CPU frames (scaled to the renderer), then GPU frames
    // (as decoded) after the GPU choice, then CPU frames again; no error on the way.
    void engineFollowsTheRenderer()
    {
        KV_MEDIA(path, MediaFixtures::Mp4, 8);
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        MediaItem item;
        item.id = QByteArray("apply-video1");
        item.size[0] = bytes.size();
        QFile held(dir.filePath(item.id.toHex() + ".lumo"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        held.write(bytes);
        held.close();

        CONFIG->vgpu = false;
        CONFIG->vquality = 1;
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        decoder->SetPlaying(1);
        QTRY_VERIFY_WITH_TIMEOUT(paintedSince(0, CPU_SIZE) >= 5, FRAMES_TIMEOUT_MS);

        CONFIG->vgpu = true;
        decoder->ApplyVideoSettings();
        int from = sizes.size();
        QTRY_VERIFY_WITH_TIMEOUT(paintedSince(from, DECODED_SIZE) >= 5, FRAMES_TIMEOUT_MS);

        CONFIG->vgpu = false;
        CONFIG->vquality = 3;
        decoder->ApplyVideoSettings();
        from = sizes.size();
        QTRY_VERIFY_WITH_TIMEOUT(paintedSince(from, CPU_SIZE) >= 5, FRAMES_TIMEOUT_MS);
        // Once the new kind arrives, no frame of the old kind follows.
        const int firstCpu = sizes.indexOf(CPU_SIZE, from);
        QCOMPARE(paintedSince(firstCpu, DECODED_SIZE), 0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
    }

    // The player area replaces the renderer of a video on show and shows the
    // new one at once; with nothing playing it only makes the new renderer.
    void playerAreaReplacesTheRenderer_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("newShown");
        QTest::newRow("video on show") << true << false << true;
        QTest::newRow("audio item") << true << true << false;
        QTest::newRow("nothing playing") << false << false << false;
    }
    void playerAreaReplacesTheRenderer()
    {
        QFETCH(bool, playing);
        QFETCH(bool, audioOnly);
        QFETCH(bool, newShown);
        CONFIG->vgpu = false;
        CONFIG->vquality = 1;
        WMain main;
        main.resize(640, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        WMedia row(QJsonObject{{"type", audioOnly ? "aud" : "vid"}, {"name", "Lecture"}, {"time", 60000}}, 1,
                   nullptr, nullptr, nullptr, QDir(), nullptr);
        main.OnStarted(&row, audioOnly ? 0 : 320, audioOnly ? 0 : 180);
        if (!playing)
            main.CloseItem();
        QPointer<QWidget> first = main.Renderer()->Widget();

        main.ApplyVideoSettings();   // nothing changed: the same renderer
        QCOMPARE(main.Renderer()->Widget(), first.data());

        CONFIG->vquality = 3;
        main.ApplyVideoSettings();
        QVERIFY(first.isNull());
        QWidget *now = main.Renderer()->Widget();
        QCOMPARE(now->isVisible(), newShown);
        if (newShown) {
            QCOMPARE(main.Renderer()->VideoSize(), QSize(320, 180));
            QCOMPARE(now->geometry(), MVideo::Placement(QSize(320, 180), main.size()));
        }
        CONFIG->vquality = 1;
    }

    // In the whole window: a quality chosen on the settings screen replaces
    // the renderer of the video on show.
    void windowPassesTheChoiceOn()
    {
        CONFIG->vgpu = false;
        CONFIG->vquality = 1;
        Win win;
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        WMain *main = win.playerArea();
        WMedia row(QJsonObject{{"type", "vid"}, {"name", "Lecture"}, {"time", 60000}}, 1, nullptr, nullptr,
                   nullptr, QDir(), nullptr);
        main->OnStarted(&row, 320, 180);
        QPointer<QWidget> first = main->Renderer()->Widget();
        win.sidePanel()->settings->quality[2]->click();
        QCOMPARE(CONFIG->vquality, 3);
        QVERIFY(first.isNull());
        QVERIFY(main->Renderer()->Widget()->isVisible());
        CONFIG->vquality = 1;
    }

    // In the whole window: the stored night window reaches the download
    // manager at start, and every change on the settings screen at once (the
    // downloads screen's off notice and pause button follow it).
    void windowHandsTheNightWindowOn()
    {
        const int storedFrom = CONFIG->dlfrom, storedTill = CONFIG->dltill;
        CONFIG->dlfrom = 22;
        CONFIG->dltill = 24;
        {
            Win win;
            QVERIFY(QTest::qWaitForWindowExposed(&win));
            SDownloads *downloads = win.sidePanel()->downloads;
            SSettings *settings = win.sidePanel()->settings;
            QVERIFY(!downloads->offNotice->isVisibleTo(downloads));
            QVERIFY(downloads->pauseButton->isVisibleTo(downloads));
            settings->from->setCurrentText("Off");
            QVERIFY(downloads->offNotice->isVisibleTo(downloads));
            QVERIFY(!downloads->pauseButton->isVisibleTo(downloads));
            settings->from->setCurrentText("3");
            QVERIFY(!downloads->offNotice->isVisibleTo(downloads));
            QVERIFY(downloads->pauseButton->isVisibleTo(downloads));
        }
        CONFIG->setInt("dlfrom", storedFrom);
        CONFIG->setInt("dltill", storedTill);
        CONFIG->dlfrom = storedFrom;
        CONFIG->dltill = storedTill;
    }
};

KV_TEST_MAIN(TestApply)
#include "tst_apply.moc"
