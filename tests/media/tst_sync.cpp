// Audio/video sync across rates: a short file played to its end through the
// whole engine at 0.5x, 1.0x, 2.0x and 4.0x. Every painted frame comes before
// the audio written has passed it by more than a shown frame interval (none
// late), frames are painted in order, the frames dropped are those of the
// drop rule's table, and none gives way while the queue fills at the start. Counts, not times: the test asserts no speed.

#include "media/Decoder.h"
#include "media/Overlay.h"
#include "media/Player.h"
#include "shell/Config.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

namespace {
// Playing the 2-second fixture at 0.5x, with the null sink's start-up delay.
constexpr int PLAY_TIMEOUT_MS = 30000;
constexpr int OPEN_TIMEOUT_MS = 10000;
// Frames of the 2-second 25 fps fixture.
constexpr int FIXTURE_FRAMES = 50;

// The engine's frame accounting as it stood when the end was reported (the
// media then seeks back to its start and decodes its first frames again).
struct AtEnd {
    std::atomic<bool> taken{false};
    std::atomic<int> decoded{0}, droppedRate{0}, droppedQueue{0}, droppedBehind{0}, painted{0}, late{0};
};
} // namespace

class TestSync : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Decoder *decoder = nullptr;
    QList<qint64> paintedTimes;   // timestamps of the painted frames, in order
    AtEnd atEnd;

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        QVERIFY(dir.isValid());
        CONFIG->pcont = false;   // no resume position
        decoder = new Decoder;
        QCOMPARE(decoder->Prepare(dir.path(), QString(), Overlay::Default()), 0);
        decoder->SetSize(QSize(160, 120));
        connect(decoder, &Decoder::Paint, this, [this](AVFrame *frame) {
            paintedTimes << frame->pts;
            av_frame_free(&frame);
        });
        // On the Decoder thread, before the media seeks back to its start.
        connect(decoder, &Decoder::Playing, this, [this](int second) {
            if (second != Decoder::PLAYING_ENDED || atEnd.taken)
                return;
            const FrameCounts &c = decoder->Counts();
            atEnd.decoded = int(c.decoded);
            atEnd.droppedRate = int(c.droppedRate);
            atEnd.droppedQueue = int(c.droppedQueue);
            atEnd.droppedBehind = int(c.droppedBehind);
            atEnd.painted = int(c.painted);
            atEnd.late = int(c.late);
            atEnd.taken = true;
        }, Qt::DirectConnection);
    }

    void cleanupTestCase()
    {
        decoder->Stop(true);
        delete decoder;
    }

    void cleanup()
    {
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        QCoreApplication::processEvents();
    }

    void paintedOnTimeAtEachRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("0.5x") << 0.5;
        QTest::newRow("1.0x") << 1.0;
        QTest::newRow("2.0x") << 2.0;
        QTest::newRow("4.0x") << 4.0;
    }
    void paintedOnTimeAtEachRate()
    {
        QFETCH(double, rate);
        KV_MEDIA(path, MediaFixtures::Mp4);
        MediaItem item;
        item.id = QByteArray::fromHex("5f00000000000000000000a1");
        item.size[0] = QFileInfo(path).size();
        QFile::remove(dir.filePath(QString::fromLatin1(item.id.toHex()) + ".lumo"));
        QVERIFY(QFile::copy(path, dir.filePath(QString::fromLatin1(item.id.toHex()) + ".lumo")));
        paintedTimes.clear();
        atEnd.taken = false;
        decoder->SetRate(rate);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        QTRY_VERIFY_WITH_TIMEOUT(atEnd.taken, PLAY_TIMEOUT_MS);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        // every frame painted before the end has arrived (more may follow the seek back)
        QTRY_VERIFY_WITH_TIMEOUT(paintedTimes.size() >= atEnd.painted, OPEN_TIMEOUT_MS);

        const AtEnd &counts = atEnd;
        QCOMPARE(int(counts.decoded), FIXTURE_FRAMES);
        QCOMPARE(int(counts.late), 0);
        // The rate's share of the drop rule, frame by frame as its table has it.
        int byRate = 0;
        for (int n = 0; n < FIXTURE_FRAMES; ++n)
            byRate += Decoder::DropFrame(n, rate, Player::QUEUE_LIMIT, true) ? 1 : 0;
        QCOMPARE(int(counts.droppedRate), byRate);
        QCOMPARE(int(counts.painted),
                 FIXTURE_FRAMES - byRate - int(counts.droppedQueue) - int(counts.droppedBehind));
        // Up to real time every frame is painted: the small fixture decodes far
        // faster than that, and the queue's filling at the start costs none.
        if (rate <= 1.0)
            QCOMPARE(int(counts.droppedQueue), 0);
        for (int i = 1; i < counts.painted; ++i)
            QVERIFY2(paintedTimes[i] > paintedTimes[i - 1], "Paint order");
        decoder->SetRate(1.0);
    }
};

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
