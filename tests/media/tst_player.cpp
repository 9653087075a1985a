// The Player: audio written before the video frame queued after it is shown,
// pause and seek (skip), the queue bound, clearing, and device failure.
// Needs a sound server (CI starts a PulseAudio null sink).

#include "media/AudioChoice.h"
#include "media/Player.h"
#include "shell/Config.h"
#include "support/TestEnv.h"

#include <QAudioDeviceInfo>
#include <QMutex>
#include <QSignalSpy>
#include <atomic>
#include <thread>

extern "C" {
#include <libavutil/buffer.h>
}

namespace {

constexpr int SAMPLES = 1024;   // samples of one decoded AAC frame

QAudioFormat stereo16()
{
    QAudioFormat f;
    f.setSampleRate(44100);
    f.setChannelCount(2);
    f.setSampleSize(16);
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec("audio/pcm");
    return f;
}

// Silence in the packed format the audio graph delivers (s16, stereo).
AVFrame *audio(int samples = SAMPLES)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_S16;
    f->sample_rate = 44100;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = samples;
    av_frame_get_buffer(f, 0);
    memset(f->data[0], 0, size_t(samples) * 4);
    return f;
}

AVFrame *video()
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_RGB32;
    f->width = 4;
    f->height = 4;
    av_frame_get_buffer(f, 0);
    return f;
}

// A planar picture, as the CPU path's graph queues it.
AVFrame *planarVideo()
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 8;
    f->height = 6;
    av_frame_get_buffer(f, 0);
    for (int plane = 0; plane < 3; ++plane)
        memset(f->data[plane], 128, size_t(f->linesize[plane]) * (plane ? 3 : 6));
    return f;
}

// Bytes of whole device periods in n bytes of sound.
qint64 wholePeriods(qint64 n, int period)
{
    return n / period * period;
}

// The pictures a Player paints, in order, each with the bytes of sound
// written by then.
struct PaintLog {
    QMutex lock;
    QList<QPair<qint64, qint64>> painted;   // pts, bytes written; guarded by lock

    void record(QObject *context, Player &player)
    {
        QObject::connect(&player, &Player::Paint, context, [this, &player](AVFrame *f) {
            QMutexLocker locker(&lock);
            painted << qMakePair(f->pts, player.Written());
            av_frame_free(&f);
        }, Qt::DirectConnection);
    }
    QList<QPair<qint64, qint64>> taken()
    {
        QMutexLocker locker(&lock);
        return painted;
    }
};

} // namespace

class TestPlayer : public QObject
{
    Q_OBJECT

    QAudioDeviceInfo device;

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        device = QAudioDeviceInfo::defaultOutputDevice();
        if (device.isNull())
            KV_SKIP("no sound server");
    }

    // The device choice reads the settings; the sink's preferred format is
    // 44100 Hz, 2 channels, 16-bit.
    void chooseDevice_data()
    {
        QTest::addColumn<QString>("adevice");
        QTest::addColumn<int>("amono");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("sampleSize");
        QTest::newRow("default") << "Default Output Device" << 0 << 0 << "Auto" << QByteArray("s16") << 16;
        QTest::newRow("named sink") << "null_out" << 1 << 48000 << "Int32" << QByteArray("s32") << 32;
        QTest::newRow("unknown name") << "no such sink" << 0 << 0 << "UInt8" << QByteArray("u8") << 8;
    }
    void chooseDevice()
    {
        QFETCH(QString, adevice);
        QFETCH(int, amono);
        QFETCH(int, arate);
        QFETCH(QString, asample);
        QFETCH(QByteArray, name);
        QFETCH(int, sampleSize);
        CONFIG->adevice = adevice;
        CONFIG->amono = amono;
        CONFIG->arate = arate;
        CONFIG->asample = asample;
        const AudioChoice choice = AudioChoice::Choose(2);
        QCOMPARE(choice.device.deviceName(),
                 adevice == "null_out" ? adevice : device.deviceName());
        QCOMPARE(choice.sampleName, name);
        QCOMPARE(choice.format.sampleSize(), sampleSize);
        QCOMPARE(choice.format.channelCount(), amono ? 1 : 2);
        QCOMPARE(choice.format.sampleRate(), arate ? arate : device.preferredFormat().sampleRate());
        QCOMPARE(choice.format.codec(), QString("audio/pcm"));
    }

    // A video frame is painted only when every whole period of the audio
    // queued before it has been written to the device; a frame larger than the
    // FIFO grows it instead of losing sound.
    void videoAfterAudio_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("samples");
        QTest::newRow("video first") << 0 << SAMPLES;
        QTest::newRow("20 audio frames") << 20 << SAMPLES;
        QTest::newRow("one frame larger than the FIFO") << 1 << 20000;
    }
    void videoAfterAudio()
    {
        QFETCH(int, frames);
        QFETCH(int, samples);
        Player player;
        std::atomic<qint64> writtenAtPaint{-1};
        connect(&player, &Player::Paint, this,
                [&](AVFrame *f) {
                    writtenAtPaint = player.Written();
                    av_frame_free(&f);
                },
                Qt::DirectConnection);
        player.Start(device, stereo16());
        for (int i = 0; i < frames; ++i)
            player.Push(audio(samples));
        player.Push(video());
        QTRY_VERIFY_WITH_TIMEOUT(writtenAtPaint >= 0, 10000);
        const qint64 bytes = qint64(frames) * samples * 4;
        QVERIFY(player.PeriodBytes() > 0);
        QCOMPARE(qint64(writtenAtPaint), wholePeriods(bytes, player.PeriodBytes()));
        player.Stop();
        player.wait();
    }

    // A picture with a time goes ahead of the sound that starts at or after
    // it, never ahead of another picture: the Decoder reads the sound ahead
    // of the pictures.
    void placeOfAPicture()
    {
        Player player;
        player.Start(device, stereo16());
        player.SetPlaying(false);
        for (qint64 start = 0; start < 100000; start += 20000)   // a0..a4, 20 ms each
            player.Push(audio(), start, start + 20000);
        for (qint64 at : {30000, 10000}) {   // a0 a1 P Q a2 a3 a4: Q behind P, although earlier
            AVFrame *picture = video();
            picture->pts = at;
            player.Push(picture, at, at + 40000);
        }
        QCOMPARE(player.VideoCount(), 2);
        PaintLog log;
        log.record(this, player);
        player.SetPlaying(true);
        QTRY_COMPARE_WITH_TIMEOUT(player.Count(), 0, 10000);
        QTRY_VERIFY(player.AudioEnd() == 100000);
        const qint64 twoFrames = wholePeriods(2 * SAMPLES * 4, player.PeriodBytes());
        QCOMPARE(log.taken(), (QList<QPair<qint64, qint64>>{{30000, twoFrames}, {10000, twoFrames}}));
        player.Stop();
        player.wait();
    }

    // At an open of a file with pictures the sound waits for them: a decoder
    // with frame threads hands out its first picture after the sound of the
    // next few frames, and sound written before a picture has come cannot be
    // placed behind it. Once VIDEO_LIMIT pictures are queued the sound goes,
    // each picture ahead of the sound that starts at or after it: none late.
    void soundWaitsForThePictures()
    {
        Player player;
        FrameCounts counts;
        player.SetCounts(&counts);
        PaintLog log;
        log.record(this, player);
        player.Start(device, stereo16(), true);
        for (qint64 start = 0; start < 200000; start += 20000)   // 10 frames of 20 ms
            player.Push(audio(), start, start + 20000);
        QTest::qWait(100);   // time enough to write them all, were they not held
        QCOMPARE(player.Written(), 0);
        QVERIFY(player.HoldsSound());
        for (int i = 0; i < Player::VIDEO_LIMIT; ++i) {
            AVFrame *picture = video();
            picture->pts = i * 40000;
            player.Push(picture, picture->pts, picture->pts + 40000);
        }
        QVERIFY(!player.HoldsSound());
        QTRY_COMPARE_WITH_TIMEOUT(player.Count(), 0, 10000);
        const auto painted = log.taken();
        QCOMPARE(painted.size(), Player::VIDEO_LIMIT);
        for (int i = 0; i < painted.size(); ++i) {
            QCOMPARE(painted[i].first, qint64(i) * 40000);
            QCOMPARE(painted[i].second, wholePeriods(qint64(2 * i) * SAMPLES * 4, player.PeriodBytes()));
        }
        QCOMPARE(counts.late.load(), 0);
        player.Stop();
        player.wait();
    }

    // Held sound goes without the pictures when the queue is full (else the
    // Decoder would wait for a place forever), when the Decoder lets it (the
    // file's end), and at once for a file without pictures.
    void heldSoundGoes_data()
    {
        QTest::addColumn<bool>("withPictures");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("release");
        QTest::newRow("queue full") << true << int(Player::QUEUE_LIMIT) << false;
        QTest::newRow("released") << true << 5 << true;
        QTest::newRow("no pictures") << false << 5 << false;
    }
    void heldSoundGoes()
    {
        QFETCH(bool, withPictures);
        QFETCH(int, frames);
        QFETCH(bool, release);
        Player player;
        player.Start(device, stereo16(), withPictures);
        for (int i = 0; i < frames; ++i)
            player.Push(audio());
        if (release)
            player.ReleaseSound();
        QVERIFY(!player.HoldsSound());
        QTRY_COMPARE_WITH_TIMEOUT(player.Count(), 0, 10000);
        QTRY_COMPARE(player.Written(), wholePeriods(qint64(frames) * SAMPLES * 4, player.PeriodBytes()));
        player.Stop();
        player.wait();
    }

    // A picture leaves the queue as it was queued, planar, counted once; the
    // receiver holds the only reference to it.
    void releasedAsQueued()
    {
        Player player;
        FrameCounts counts;
        player.SetCounts(&counts);
        std::atomic<int> format{-1};
        std::atomic<bool> same{false};
        AVFrame *queued = planarVideo();
        AVBufferRef *probe = av_buffer_ref(queued->buf[0]);
        queued->pts = 7;
        std::atomic<int> references{0};
        connect(&player, &Player::Paint, this,
                [&](AVFrame *f) {
                    same = f == queued && f->pts == 7;
                    references = av_buffer_get_ref_count(probe);
                    format = f->format;
                    av_frame_free(&f);
                },
                Qt::DirectConnection);
        player.Start(device, stereo16());
        player.Push(queued, Player::NO_TIME, Player::NO_TIME);
        QTRY_VERIFY_WITH_TIMEOUT(format >= 0, 10000);
        QCOMPARE(format.load(), int(AV_PIX_FMT_YUV420P));
        QVERIFY(same.load());
        QCOMPARE(references.load(), 2);   // the frame's and this test's probe
        QCOMPARE(av_buffer_get_ref_count(probe), 1);
        QCOMPARE(counts.painted.load(), 1);
        av_buffer_unref(&probe);
        player.Stop();
        player.wait();
    }

    // Paused, nothing is taken; a seek's skip shows the next video frame at
    // once and discards the audio before it; playing resumes with the rest.
    void skipWhilePaused()
    {
        Player player;
        std::atomic<int> painted{0};
        connect(&player, &Player::Paint, this, [&](AVFrame *f) {
            av_frame_free(&f);
            ++painted;
        }, Qt::DirectConnection);
        player.Start(device, stereo16());
        player.SetPlaying(false);
        for (int i = 0; i < 5; ++i)
            player.Push(audio());
        player.Push(video());
        for (int i = 0; i < 9; ++i)
            player.Push(audio());
        QCOMPARE(player.Count(), 15);
        player.SetSkip();
        QTRY_COMPARE(int(painted), 1);
        QCOMPARE(player.Written(), 0);
        QCOMPARE(player.Count(), 9);   // still paused
        player.SetPlaying(true);
        QTRY_COMPARE(player.Count(), 0);
        QTRY_COMPARE(player.Written(), wholePeriods(9 * SAMPLES * 4, player.PeriodBytes()));
        player.Stop();
        player.wait();
    }

    // At most 31 frames wait; Clear lets a blocked producer go on, and Stop
    // releases every queued frame (no reference is left behind).
    void queueBound()
    {
        Player player;
        player.Start(device, stereo16());
        player.SetPlaying(false);
        AVFrame *probe = audio();
        AVBufferRef *extra = av_buffer_ref(probe->buf[0]);
        player.Push(probe);
        for (int i = 1; i < Player::QUEUE_LIMIT; ++i)
            player.Push(audio());
        QCOMPARE(player.Count(), Player::QUEUE_LIMIT);
        std::atomic<bool> pushed{false};
        std::thread producer([&] {
            player.Push(audio());
            pushed = true;
        });
        QTest::qWait(100);
        QVERIFY(!pushed);
        QCOMPARE(player.Count(), Player::QUEUE_LIMIT);
        player.Clear();
        QTRY_VERIFY(pushed);
        producer.join();
        QCOMPARE(player.Count(), 1);
        QCOMPARE(av_buffer_get_ref_count(extra), 1);   // the probe was released by Clear
        player.Stop();
        QCOMPARE(player.Count(), 0);
        player.Push(audio());   // refused while stopped
        QCOMPARE(player.Count(), 0);
        av_buffer_unref(&extra);
        player.wait();
    }

    // Pictures have a bound of their own, well under the queue's: sound
    // still queues behind them, and Clear forgets the pictures it released.
    // The decoder's wait for a picture's place (before it makes the picture)
    // holds as a push would, and ends with Clear or Stop.
    void pictureBound()
    {
        Player player;
        player.Start(device, stereo16());
        player.SetPlaying(false);
        enum { PUSH, AWAIT_CLEAR, AWAIT_STOP };
        for (int round : {PUSH, PUSH, AWAIT_CLEAR, AWAIT_STOP}) {
            for (int i = 0; i < Player::VIDEO_LIMIT; ++i)
                player.Push(planarVideo());
            player.Push(audio());
            QCOMPARE(player.Count(), Player::VIDEO_LIMIT + 1);
            std::atomic<bool> pushed{false};
            std::thread producer([&] {
                if (round == PUSH)
                    player.Push(planarVideo());
                else
                    player.AwaitVideoRoom();
                pushed = true;
            });
            QTest::qWait(100);
            QVERIFY(!pushed);
            if (round == AWAIT_STOP)
                player.Stop();
            else
                player.Clear();
            QTRY_VERIFY(pushed);
            producer.join();
            QCOMPARE(player.Count(), round == PUSH ? 1 : 0);
            player.Clear();
        }
        player.wait();
    }

    // Pictures whose receiver has not freed them yet (a GUI thread held up)
    // are bounded: beyond the bound they are given up and counted, in order;
    // the file's last ones and the first after a seek still go out; pictures
    // freed count back in.
    void picturesOutBound()
    {
        Player player;
        FrameCounts counts;
        player.SetCounts(&counts);
        QMutex heldLock;
        QList<AVFrame *> held;   // what a held-up GUI thread would have waiting
        connect(&player, &Player::Paint, this, [&](AVFrame *f) {
            QMutexLocker locker(&heldLock);
            held << f;
        }, Qt::DirectConnection);
        auto heldPts = [&] {
            QMutexLocker locker(&heldLock);
            QList<qint64> pts;
            for (const AVFrame *f : held)
                pts << f->pts;
            return pts;
        };
        auto freeHeld = [&] {
            QMutexLocker locker(&heldLock);
            for (AVFrame *f : held)
                av_frame_free(&f);
            held.clear();
        };
        // Pictures with pts from..to, queued while paused as many at a time
        // as the queue takes, each batch played out before the next; the
        // pictures from lastFrom on are marked as the file's last.
        auto playPictures = [&](int from, int to, int lastFrom = INT_MAX) {
            for (int first = from; first <= to; first += Player::VIDEO_LIMIT) {
                player.SetPlaying(false);
                for (int pts = first; pts <= qMin(to, first + Player::VIDEO_LIMIT - 1); ++pts) {
                    AVFrame *f = planarVideo();
                    f->pts = pts;
                    player.Push(f, Player::NO_TIME, Player::NO_TIME, pts >= lastFrom);
                }
                player.SetPlaying(true);
                QTRY_COMPARE(player.Count(), 0);
            }
        };
        QList<qint64> expected;
        const int limit = Player::PICTURES_OUT_LIMIT;
        player.Start(device, stereo16());

        // Up to the bound they go out; beyond it they are given up, one
        // queued alone too, and the file's last ones go.
        playPictures(1, limit);
        for (int pts = 1; pts <= limit; ++pts)
            expected << pts;
        QTRY_COMPARE(heldPts(), expected);
        playPictures(limit + 1, limit + 1);
        playPictures(limit + 2, limit + 5, limit + 4);
        expected << limit + 4 << limit + 5;
        QTRY_COMPARE(player.Count(), 0);
        QTRY_COMPARE(heldPts(), expected);
        QCOMPARE(counts.droppedBehind.load(), 3);
        QCOMPARE(counts.painted.load(), limit + 2);
        QCOMPARE(player.PicturesOut(), limit + 2);

        // Freed, they count back in, and pictures go out again.
        freeHeld();
        QCOMPARE(player.PicturesOut(), 0);
        playPictures(100, 100 + limit - 1);
        expected.clear();
        for (int pts = 100; pts < 100 + limit; ++pts)
            expected << pts;
        QTRY_COMPARE(heldPts(), expected);
        QCOMPARE(counts.droppedBehind.load(), 3);

        // With the bound reached, the first picture after a seek is shown all
        // the same (paused: it alone), although a later one is queued.
        player.SetPlaying(false);
        for (int pts : {200, 201}) {
            AVFrame *f = planarVideo();
            f->pts = pts;
            player.Push(f);
        }
        player.SetSkip();
        expected << 200;
        QTRY_COMPARE(heldPts(), expected);
        QCOMPARE(player.Count(), 1);
        QCOMPARE(counts.droppedBehind.load(), 3);

        player.Stop();
        player.wait();
        freeHeld();
        QCOMPARE(player.PicturesOut(), 0);
    }

    // A device that cannot be opened raises Error 4 with the QAudio error
    // number, after the abort hook, and the Player stops.
    void deviceFailure()
    {
        Player player;
        QStringList order;
        connect(&player, &Player::Failing, this, [&] { order << "abort"; }, Qt::DirectConnection);
        connect(&player, &Player::Error, this, [&](int code, int value, const QString &) {
            order << QString("error %1 %2").arg(code).arg(value);
        }, Qt::DirectConnection);
        QSignalSpy errors(&player, &Player::Error);
        player.Start(QAudioDeviceInfo(), stereo16());
        player.Push(audio());
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(order, QStringList({"abort", QString("error 4 %1").arg(int(QAudio::OpenError))}));
        QTRY_VERIFY(player.isFinished());
        QVERIFY(!player.Running());
        QCOMPARE(player.Count(), 0);
    }
};

KV_TEST_MAIN(TestPlayer)
#include "tst_player.moc"
