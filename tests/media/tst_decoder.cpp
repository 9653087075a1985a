// The Decoder end to end, against files on disk and the local CDN: playing
// several containers to their end (nothing lost, no loading at the end of a
// complete file, paused at the start afterwards), the resume rule, seeks
// beyond the downloaded part, the drop rule, stopping while the first chunk
// is awaited, a second video stream, a corrupt file, and a media without sound;
// media whose end the demuxer cannot leave again (ended once), cover art,
// positions after a seek in each container, timestamps below zero; the
// storage removed, cut or full while an item streams into it.

#include "media/Decoder.h"
#include "media/EX.h"
#include "media/Overlay.h"
#include "media/Player.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "shell/MetaRows.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include "support/LocalService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/resource.h>

Q_DECLARE_METATYPE(MediaFixtures::Kind)

namespace {
const QString LID = "0123456789abcdef01234567";
const QString SEG = "0123456789abcdef0123456789abcdef";
const QString CID = "76543210fedcba9876543210";
// Playing a 2-second fixture to its end, with the null sink's start-up delay.
constexpr int PLAY_TIMEOUT_MS = 20000;
constexpr int OPEN_TIMEOUT_MS = 10000;
// Bytes a file may still grow under the file size limit: a few of the
// fetch's writes, so that one fails partway.
constexpr qint64 LIMIT_ROOM = 64 * 1024;

// The first video stream's largest presentation time, and where its last
// packet starts in the file; -1 each when there is none.
struct LastVideo {
    qint64 pts = -1;
    qint64 pos = -1;
};
LastVideo lastVideo(const QString &path)
{
    LastVideo last;
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return last;
    avformat_find_stream_info(fmt, nullptr);
    const int video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket *pkt = av_packet_alloc();
    while (video >= 0 && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == video && pkt->pts != AV_NOPTS_VALUE)
            last.pts = qMax<qint64>(last.pts, pkt->pts);
        if (pkt->stream_index == video)
            last.pos = qMax<qint64>(last.pos, pkt->pos);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return last;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestDecoder : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    LocalService server;
    Decoder *decoder = nullptr;
    int idCounter = 0;
    // Painted frames: their count and largest timestamp (frames are freed here).
    int painted = 0;
    qint64 lastPainted = -1;
    int mostOut = 0;   // the most pictures out (handed to Paint, not yet freed) seen at a Paint

    QString cdnPath(const QByteArray &id) const
    {
        return "/" + LID + "/" + SEG + "/" + CID + "/" + id.toHex() + ".lumo";
    }

    // A media item for the fixture: the whole file on the CDN, the first held
    // bytes in the course folder.
    MediaItem place(const QString &fixture, qint64 held = -1)
    {
        const QByteArray bytes = readAll(fixture);
        MediaItem item;
        item.id = QByteArray::number(++idCounter).rightJustified(12, '\0');
        item.size[0] = bytes.size();
        item.cdn[0] = 1;
        server.state().putCdnFile(cdnPath(item.id), bytes);
        QFile f(dir.filePath(item.id.toHex() + ".lumo"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(held < 0 ? bytes : bytes.left(held));
        return item;
    }

    void setResume(const QByteArray &id, int second)
    {
        QVERIFY(MetaRows::setResumePosition(id, second));
    }

    // The first Playing after the open's -1.
    static QVariantList firstSecond(const QSignalSpy &playing)
    {
        for (const QVariantList &args : playing) {
            if (args.at(0).toInt() >= 0)
                return args;
        }
        return {};
    }

    static bool ended(const QSignalSpy &playing)
    {
        return count(playing, Decoder::PLAYING_ENDED) > 0;
    }

    static int count(const QSignalSpy &playing, int second)
    {
        int n = 0;
        for (const QVariantList &args : playing)
            n += args.at(0).toInt() == second;
        return n;
    }

    // Seconds reported after the first after-seek one (that one included).
    static QList<int> afterSeek(const QSignalSpy &playing)
    {
        QList<int> seconds;
        for (const QVariantList &args : playing) {
            if (!seconds.isEmpty() || args.at(1).toBool())
                seconds << args.at(0).toInt();
        }
        return seconds;
    }

    // Stops the open item and lets every signal it sent arrive.
    void stopAndSettle()
    {
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        QVERIFY(dir.isValid());
        QString error;
        QVERIFY2(server.begin(&error), qPrintable(error));
        decoder = new Decoder;
        QCOMPARE(decoder->Prepare(dir.path(), "." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/",
                                  Overlay::Default()),
                 0);
        decoder->SetSize(QSize(160, 120));
        connect(decoder, &Decoder::Paint, this, [this](AVFrame *frame) {
            ++painted;
            lastPainted = qMax<qint64>(lastPainted, frame->pts);
            mostOut = qMax(mostOut, decoder->GetPlayer()->PicturesOut());
            av_frame_free(&frame);
        });
    }

    void cleanupTestCase()
    {
        decoder->Stop(true);
        delete decoder;
    }

    void init()
    {
        server.clear();
        painted = 0;
        lastPainted = -1;
        mostOut = 0;
        decoder->SetRate(1.0);
    }

    void cleanup()
    {
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        QCoreApplication::processEvents();   // frames still queued to us are freed
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<MediaFixtures::Kind>("kind");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("mp4 complete") << MediaFixtures::Mp4 << false << 160 << 120;
        QTest::newRow("webm complete") << MediaFixtures::WebM << false << 160 << 120;
        QTest::newRow("mp3 complete") << MediaFixtures::Mp3 << false << 0 << 0;
        QTest::newRow("video only complete") << MediaFixtures::VideoOnly << false << 160 << 120;
        QTest::newRow("mp4 from the cdn") << MediaFixtures::Mp4 << true << 160 << 120;
        // the video graph is made for the first picture's format, unknown before it
        QTest::newRow("mp4 4:4:4 complete") << MediaFixtures::Yuv444 << false << 160 << 120;
        QTest::newRow("mp4 4:4:4 from the cdn") << MediaFixtures::Yuv444 << true << 160 << 120;
        QTest::newRow("mp4 22 kHz mono sound") << MediaFixtures::LowRateAac << false << 160 << 120;
    }
    // Every frame reaches the screen, including those the decoder still held
    // at the end of the file; a complete file never reports loading; the media
    // then stands paused at its start and plays again from there.
    void playsToTheEnd()
    {
        QFETCH(MediaFixtures::Kind, kind);
        QFETCH(bool, streamed);
        QFETCH(int, width);
        QFETCH(int, height);
        KV_MEDIA(path, kind);
        const MediaItem item = place(path, streamed ? 0 : -1);
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy downloading(decoder, &Decoder::Downloading);
        QSignalSpy loading(decoder, &Decoder::Loading);
        QSignalSpy playing(decoder, &Decoder::Playing);
        QSignalSpy errors(decoder, &Decoder::Error);
        QElapsedTimer clock;
        clock.start();
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(started[0][1].toInt(), width);
        QCOMPARE(started[0][2].toInt(), height);
        QTRY_VERIFY_WITH_TIMEOUT(ended(playing), PLAY_TIMEOUT_MS);
        // paced in real time, whether paced by its sound or by silence
        QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QVERIFY(!downloading.isEmpty());
        QCOMPARE(downloading.last()[0].toInt(), 2);
        if (!streamed) {
            QVERIFY(server.requests("dl*").isEmpty());
            QCOMPARE(downloading.count(), 1);
            QVERIFY(loading.isEmpty());
        } else {
            QCOMPARE(readAll(dir.filePath(item.id.toHex() + ".lumo")), readAll(path));
        }
        if (width > 0) {
            // Paint reaches this thread as a queued call, the spy records the
            // end at once: the last picture may still be on its way here.
            QTRY_COMPARE_WITH_TIMEOUT(lastPainted, lastVideo(path).pts, OPEN_TIMEOUT_MS);
        }
        // Paused at the start: the next Playing is second 0 after a seek.
        int endIndex = 0;
        while (playing[endIndex][0].toInt() != -2)
            ++endIndex;
        QTRY_VERIFY_WITH_TIMEOUT(playing.count() > endIndex + 1, OPEN_TIMEOUT_MS);
        QCOMPARE(playing[endIndex + 1][0].toInt(), 0);
        QCOMPARE(playing[endIndex + 1][1].toBool(), true);
        QVERIFY(decoder->SetPlaying(-1));   // it was paused: toggling plays
    }

    // A picture given up so that the sound could catch up is still shown when
    // the file ends before a later one comes. The last picture's bytes arrive
    // only once the sound has run out, so the queue is empty when the last
    // pictures are decoded, and the rule gives them up.
    void lastPictureAfterStall()
    {
        KV_MEDIA(path, MediaFixtures::BigFrames);
        const LastVideo last = lastVideo(path);
        QVERIFY(last.pos > 0);
        const MediaItem item = place(path, last.pos);
        server.addFault("host=dl*;delay=3000");
        QSignalSpy playing(decoder, &Decoder::Playing);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        QTRY_VERIFY_WITH_TIMEOUT(ended(playing), PLAY_TIMEOUT_MS);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QVERIFY2(decoder->Counts().droppedQueue > 0, "no picture was given up: the stall did not empty the queue");
        QTRY_COMPARE_WITH_TIMEOUT(lastPainted, last.pts, OPEN_TIMEOUT_MS);   // Paint is queued to this thread
    }

    // A window held up for a second (this thread: Paint is queued to it) keeps
    // only a few pictures waiting for it; the rest are given up and counted,
    // the pictures after it come again, and the file's last is shown.
    void heldWindowKeepsFewPictures()
    {
        KV_MEDIA(path, MediaFixtures::Mp4);
        QSignalSpy playing(decoder, &Decoder::Playing);
        decoder->Open(place(path));
        QTRY_VERIFY_WITH_TIMEOUT(painted > 0, OPEN_TIMEOUT_MS);
        QThread::msleep(1000);
        QTRY_VERIFY_WITH_TIMEOUT(ended(playing), PLAY_TIMEOUT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(lastPainted, lastVideo(path).pts, OPEN_TIMEOUT_MS);
        QVERIFY2(decoder->Counts().droppedBehind > 0, "no picture was given up: the window was not held up");
        QVERIFY2(mostOut <= Player::PICTURES_OUT_LIMIT, qPrintable(QString::number(mostOut)));
    }

    // Paused, the queue fills with sound beyond what lies between its few
    // pictures: the sound read ahead does not wait for places for pictures.
    // Played on (the device takes a whole buffer at once, as after an open),
    // no picture is given up and the file's last is shown.
    void soundReadAheadOfPictures()
    {
        KV_MEDIA(path, MediaFixtures::Mp4);
        QSignalSpy playing(decoder, &Decoder::Playing);
        decoder->Open(place(path));
        QTRY_VERIFY_WITH_TIMEOUT(painted > 0, OPEN_TIMEOUT_MS);
        decoder->SetPlaying(Decoder::PLAY_PAUSE);
        Player *player = decoder->GetPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(player->Count(), Player::QUEUE_LIMIT, OPEN_TIMEOUT_MS);
        QCOMPARE(player->VideoCount(), Player::VIDEO_LIMIT);
        decoder->SetPlaying(Decoder::PLAY_ON);
        QTRY_VERIFY_WITH_TIMEOUT(ended(playing), PLAY_TIMEOUT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(lastPainted, lastVideo(path).pts, OPEN_TIMEOUT_MS);
        QCOMPARE(decoder->Counts().droppedQueue.load(), 0);
    }

    void resumeRule_data()
    {
        QTest::addColumn<int>("resume");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("afterSeek");
        QTest::newRow("25 of 50: too close to the end") << 25 << 0 << false;
        QTest::newRow("15 of 50: applied") << 15 << 15 << true;
        QTest::newRow("0: no seek") << 0 << 0 << false;
    }
    void resumeRule()
    {
        QFETCH(int, resume);
        QFETCH(int, first);
        QFETCH(bool, afterSeek);
        KV_MEDIA(path, MediaFixtures::Mp4, 50);
        const MediaItem item = place(path);
        setResume(item.id, resume);
        QSignalSpy playing(decoder, &Decoder::Playing);
        decoder->Open(item);
        QTRY_VERIFY_WITH_TIMEOUT(!firstSecond(playing).isEmpty(), OPEN_TIMEOUT_MS);
        const QVariantList args = firstSecond(playing);
        QVERIFY2(qAbs(args[0].toInt() - first) <= 1, qPrintable(args[0].toString()));
        QCOMPARE(args[1].toBool(), afterSeek);
    }

    // A partial file whose rest the CDN never delivers: the downloaded part
    // bounds seeking.
    void seekBeyondDownloadedIsIgnored_data()
    {
        QTest::addColumn<MediaFixtures::Kind>("kind");
        QTest::newRow("mp4") << MediaFixtures::Mp4;
        QTest::newRow("webm") << MediaFixtures::WebM;
    }
    void seekBeyondDownloadedIsIgnored()
    {
        QFETCH(MediaFixtures::Kind, kind);
        KV_MEDIA(path, kind, 50);
        server.addFault("host=dl*;status=404");
        const qint64 size = QFileInfo(path).size();
        const MediaItem item = place(path, size * 2 / 5);
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy playing(decoder, &Decoder::Playing);
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(decoder->DownloadedSeconds() > 5, OPEN_TIMEOUT_MS);
        const int downloaded = decoder->DownloadedSeconds();
        QVERIFY2(downloaded < 40, qPrintable(QString::number(downloaded)));
        playing.clear();
        decoder->Seek(45, 0);   // beyond: ignored, so the next seek is taken
        decoder->Seek(3, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && playing.last()[1].toBool(), OPEN_TIMEOUT_MS);
        QVERIFY2(qAbs(playing.last()[0].toInt() - 3) <= 1, qPrintable(playing.last()[0].toString()));
    }

    // The CDN cuts the first reply and answers the retry with 500, so the file
    // starts over from byte 0 while it plays: playback waits for the bytes
    // again (no false end, no error) and the file ends exact.
    void restartFromZeroWhilePlaying()
    {
        KV_MEDIA(path, MediaFixtures::Mp4, 50);
        const qint64 size = QFileInfo(path).size();
        server.addFault(QString("host=dl*;rate=1500000;cut=%1;times=1").arg(size / 2));
        server.addFault("host=dl*;status=500;times=1");
        server.addFault("host=dl*;rate=1500000");
        CONFIG->pcache = 1;
        const MediaItem item = place(path, 0);
        QSignalSpy playing(decoder, &Decoder::Playing);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        const QString file = dir.filePath(item.id.toHex() + ".lumo");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() == size, PLAY_TIMEOUT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && playing.last()[0].toInt() >= 2, PLAY_TIMEOUT_MS);
        CONFIG->pcache = 2;
        QVERIFY(!ended(playing));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(server.requests("dl*").size(), 3);
        QCOMPARE(server.requests("dl*").last().query.queryItemValue("bytes"), QString("0"));
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        QCOMPARE(readAll(file), readAll(path));
    }

    void dropRule_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("queued");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("kept");   // frames 0..11: 1 kept, 0 dropped
        QTest::newRow("2.0: every second frame dropped") << 2.0 << 10 << false << "110101010101";
        QTest::newRow("1.5: one of three dropped") << 1.5 << 10 << false << "111011011011";
        QTest::newRow("0.5: none dropped") << 0.5 << 10 << false << "111111111111";
        QTest::newRow("queue low: video gives way") << 1.0 << 3 << false << "100000000000";
        QTest::newRow("queue low after a seek: kept") << 1.0 << 3 << true << "111111111111";
    }
    void dropRule()
    {
        QFETCH(double, rate);
        QFETCH(int, queued);
        QFETCH(bool, skip);
        QFETCH(QString, kept);
        QString got;
        for (int n = 0; n < kept.size(); ++n)
            got += Decoder::DropFrame(n, rate, queued, skip) ? '0' : '1';
        QCOMPARE(got, kept);
    }

    void stopWhileWaitingForTheFirstChunk()
    {
        KV_MEDIA(path, MediaFixtures::Mp4);
        server.addFault("host=dl*;delay=5000");
        const MediaItem item = place(path, 0);
        QSignalSpy loading(decoder, &Decoder::Loading);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        QTRY_VERIFY_WITH_TIMEOUT(!loading.isEmpty(), OPEN_TIMEOUT_MS);
        QCOMPARE(loading.first()[0].toDouble(), 0.0);
        decoder->Stop(false);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        QCoreApplication::processEvents();
        QVERIFY(errors.isEmpty());
    }

    void secondVideoStreamReplacesTheFirst()
    {
        KV_MEDIA(path, MediaFixtures::TwoVideo);
        QSignalSpy started(decoder, &Decoder::Started);
        decoder->Open(place(path));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(started[0][1].toInt(), 96);
        QCOMPARE(started[0][2].toInt(), 64);
        QTRY_VERIFY_WITH_TIMEOUT(painted > 0, OPEN_TIMEOUT_MS);
    }

    void corruptFileFailsToOpen()
    {
        QSignalSpy errors(decoder, &Decoder::Error);
        QSignalSpy started(decoder, &Decoder::Started);
        KV_MEDIA(corrupt, MediaFixtures::Corrupt);
        decoder->Open(place(corrupt));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, OPEN_TIMEOUT_MS);
        const int code = errors[0][0].toInt();
        QVERIFY2(code == 602 || code == 603, qPrintable(QString::number(code)));
        QVERIFY(errors[0][1].toInt() < 0);   // the FFmpeg error
        QVERIFY(started.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
    }

    // A stream whose pictures would be larger than 8K (hundreds of MiB each)
    // is refused at the decoder's opening, before any picture is made.
    void oversizedPictureRefused()
    {
        QSignalSpy errors(decoder, &Decoder::Error);
        QSignalSpy started(decoder, &Decoder::Started);
        KV_MEDIA(oversized, MediaFixtures::Oversized);
        decoder->Open(place(oversized));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(errors[0][0].toInt(), EX::VIDEO_CODEC + EX::CODEC_PARAMETERS);
        QVERIFY(started.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
    }

    void endsOnce_data()
    {
        QTest::addColumn<MediaFixtures::Kind>("kind");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("playable");
        // cover art is a still of the audio file, not its video
        QTest::newRow("mp3 with a cover") << MediaFixtures::Mp3Cover << 2 << 0 << true;
        QTest::newRow("subtitles only") << MediaFixtures::SubtitlesOnly << 2 << 0 << false;
        QTest::newRow("mp4 starting below zero") << MediaFixtures::NegativeStart << 5 << 160 << true;
    }
    // The end is reported once, also where the demuxer cannot be moved back
    // to the start; media that has something to play then stands at its start
    // (second 0 after a seek). Seconds before the start count as 0 and never
    // look like a marker: the only markers are the open's and the end's.
    void endsOnce()
    {
        QFETCH(MediaFixtures::Kind, kind);
        QFETCH(int, seconds);
        QFETCH(int, width);
        QFETCH(bool, playable);
        KV_MEDIA(path, kind, seconds);
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy playing(decoder, &Decoder::Playing);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(place(path));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(started[0][1].toInt(), width);
        QTRY_VERIFY_WITH_TIMEOUT(ended(playing), PLAY_TIMEOUT_MS);
        if (playable) {
            QTRY_VERIFY_WITH_TIMEOUT(!afterSeek(playing).isEmpty(), OPEN_TIMEOUT_MS);
            QCOMPARE(afterSeek(playing).first(), 0);
        }
        stopAndSettle();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(count(playing, Decoder::PLAYING_ENDED), 1);
        QCOMPARE(count(playing, Decoder::PLAYING_OPENED), 1);
        QCOMPARE(playing.first()[0].toInt(), int(Decoder::PLAYING_OPENED));
        for (const QVariantList &args : playing) {
            const int second = args.at(0).toInt();
            QVERIFY2(second >= 0 || second == Decoder::PLAYING_OPENED || second == Decoder::PLAYING_ENDED,
                     qPrintable(QString::number(second)));
        }
    }

    void seekPosition_data()
    {
        QTest::addColumn<MediaFixtures::Kind>("kind");
        QTest::newRow("mp3") << MediaFixtures::Mp3;
        QTest::newRow("mp3 with a cover") << MediaFixtures::Mp3Cover;
        QTest::newRow("mp4") << MediaFixtures::Mp4;
        QTest::newRow("webm") << MediaFixtures::WebM;
    }
    // After Seek(30) the positions are those of the sound at 30 s and on,
    // not counted from 0 again.
    void seekPosition()
    {
        QFETCH(MediaFixtures::Kind, kind);
        KV_MEDIA(path, kind, 50);
        QSignalSpy playing(decoder, &Decoder::Playing);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(place(path));
        QTRY_VERIFY_WITH_TIMEOUT(!firstSecond(playing).isEmpty(), OPEN_TIMEOUT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(decoder->DownloadedSeconds(), 50, OPEN_TIMEOUT_MS);
        decoder->Seek(30, 0);
        QTRY_VERIFY_WITH_TIMEOUT(afterSeek(playing).size() >= 3, PLAY_TIMEOUT_MS);
        const QList<int> seconds = afterSeek(playing).mid(0, 3);
        const QString text = QString("%1 %2 %3").arg(seconds[0]).arg(seconds[1]).arg(seconds[2]);
        QVERIFY2(qAbs(seconds[0] - 30) <= 1, qPrintable(text));
        QVERIFY2(seconds[1] == seconds[0] + 1 && seconds[2] == seconds[0] + 2, qPrintable(text));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
    }

    // Prepare checks only what needs no decoding and returns at once; the
    // engine decodes the pictures on its own thread, and a set whose pictures
    // then do not decode stops the next video (617) instead of playing it
    // without the publisher's mark. Audio needs no mark and plays.
    void overlayDecodedByTheEngine()
    {
        const QString prefix = "." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/";
        OverlaySet oversize = Overlay::Default();
        oversize.images = {QByteArray("RIFF\x1c\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\xff\x1f\0\xff\x1f\0", 30)};
        QCOMPARE(Overlay::DeclaredSize(oversize.images.first()), QSize(8192, 8192));
        QCOMPARE(decoder->Prepare(dir.path(), prefix, oversize), -1);

        OverlaySet cut = Overlay::Default();
        cut.images = {cut.images.first().left(32)};   // its header, not its picture
        QCOMPARE(decoder->Prepare(dir.path(), prefix, cut), 0);
        QSignalSpy errors(decoder, &Decoder::Error);
        QSignalSpy started(decoder, &Decoder::Started);
        KV_MEDIA(video, MediaFixtures::Mp4);
        KV_MEDIA(audio, MediaFixtures::Mp3);
        decoder->Open(place(video));
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(errors[0][0].toInt(), 617);
        QVERIFY(started.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(decoder->PendingOpens(), 0, OPEN_TIMEOUT_MS);
        decoder->Open(place(audio));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(decoder->Prepare(dir.path(), prefix, Overlay::Default()), 0);
    }

    // The storage goes while the item streams into it: the course folder is
    // removed, the file is cut, or it is emptied while the fetch waits for a
    // server. The fetch never writes on (into the removed file, or after a
    // hole of zeros), the item ends with the file error at once instead of
    // the reader spinning, what stays is a prefix of the real file, and the
    // next play (the folder made again, as opening the course does) starts
    // over from there and ends byte for byte.
    void storageLostWhileStreaming_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("folder removed") << "remove" << QList<int>{13};
        QTest::newRow("file cut") << "cut" << QList<int>{12, 13};
        QTest::newRow("file emptied while the fetch waits") << "empty" << QList<int>{12};
        QTest::newRow("file size limit reached") << "limit" << QList<int>{13};
    }
    void storageLostWhileStreaming()
    {
        QFETCH(QString, loss);
        QFETCH(QList<int>, codes);
        KV_MEDIA(path, MediaFixtures::Mp4, 50);
        const QByteArray bytes = readAll(path);
        const QString folder = dir.filePath("course-" + loss);
        QVERIFY(QDir().mkpath(folder));
        const QString prefix = "." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/";
        QCOMPARE(decoder->Prepare(folder, prefix, Overlay::Default()), 0);
        MediaItem item;
        item.id = QByteArray::number(++idCounter).rightJustified(12, '\0');
        item.size[0] = bytes.size();
        item.cdn[0] = 1;
        server.state().putCdnFile(cdnPath(item.id), bytes);
        const QString file = QDir(folder).filePath(item.id.toHex() + ".lumo");
        // About four seconds for the file: still fetching when it starts to
        // play (after the one MiB the reader waits for). Emptied: the reply
        // ends at two thirds of the file and the server then refuses.
        const QString rate = QString("host=dl*;rate=%1;times=1").arg(bytes.size() / 4);
        server.addFault(loss == "empty" ? rate + QString(";cut=%1").arg(bytes.size() * 2 / 3) : rate);
        if (loss == "empty")
            server.addFault("host=dl*;status=404");
        CONFIG->pcache = 1;
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        if (loss == "empty")
            QTRY_VERIFY_WITH_TIMEOUT(server.requests("dl*").size() >= 2, OPEN_TIMEOUT_MS);
        const qint64 held = QFileInfo(file).size();
        QVERIFY2(held < bytes.size(), "the file was complete before the storage went");
        // (A write past the limit fails instead of ending the process.)
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit{};
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        if (loss == "remove") {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (loss == "limit") {
            rlimit small = oldLimit;
            small.rlim_cur = rlim_t(held + LIMIT_ROOM);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        } else {
            QVERIFY(QFile::resize(file, loss == "cut" ? held / 2 : 0));
        }

        const bool failed = QTest::qWaitFor([&] { return errors.count() > 0; }, OPEN_TIMEOUT_MS);
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldSignal);
        QVERIFY(failed);
        QVERIFY2(codes.contains(errors[0][0].toInt()), qPrintable(errors[0][0].toString()));
        stopAndSettle();
        QCOMPARE(errors.count(), 1);
        if (loss == "remove") {
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(QDir().mkpath(folder));
        }
        const QByteArray left = readAll(file);
        QVERIFY(left.size() < bytes.size());
        QVERIFY2(left == bytes.left(left.size()), "the file left is not a prefix of the real one");

        server.clearFaults();
        started.clear();
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(file).size(), qint64(bytes.size()), PLAY_TIMEOUT_MS);
        stopAndSettle();
        QCOMPARE(errors.count(), 1);
        QVERIFY(readAll(file) == bytes);
        QCOMPARE(decoder->Prepare(dir.path(), prefix, Overlay::Default()), 0);
    }

    void missingFileFolderFailsWith11()
    {
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Prepare(dir.filePath("no/such/folder"), ".x/", Overlay::Default());
        MediaItem item;
        item.id = QByteArray(12, '\x7f');
        item.size[0] = 1000;
        decoder->Open(item);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, OPEN_TIMEOUT_MS);
        QCOMPARE(errors[0][0].toInt(), 11);
        decoder->Prepare(dir.path(), "." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/",
                         Overlay::Default());
    }
};

KV_TEST_MAIN(TestDecoder)
#include "tst_decoder.moc"
