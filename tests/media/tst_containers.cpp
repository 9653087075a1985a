// What FFmpeg may open as a course's media file: a DASH manifest served as
// one opens with an error, makes no request and opens no other file, whatever
// address or path it names. (FFmpeg 5.1 does not take an HLS playlist or a
// concat script for one by their bytes alone.)

#include "media/Decoder.h"
#include "media/Overlay.h"
#include "shell/Hosts.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include "support/LocalService.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
const QString LID = "0123456789abcdef01234567";
const QString SEG = "0123456789abcdef0123456789abcdef";
const QString CID = "76543210fedcba9876543210";
constexpr int OPEN_TIMEOUT_MS = 10000;

// A DASH manifest whose one representation is a whole file at an address.
const QByteArray DASH = R"(<?xml version="1.0" encoding="UTF-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" mediaPresentationDuration="PT2S"
     minBufferTime="PT1S" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011">
 <Period>
  <AdaptationSet mimeType="video/mp4" contentType="video">
   <Representation id="v" bandwidth="100000" codecs="avc1.640015" width="160" height="120">
    <BaseURL>@TARGET@</BaseURL>
   </Representation>
  </AdaptationSet>
 </Period>
</MPD>
)";
} // namespace

Q_DECLARE_METATYPE(MediaFixtures::Kind)

class TestContainers : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    LocalService server;
    Decoder *decoder = nullptr;
    int idCounter = 0;

    // A complete media file of these bytes in the course folder.
    MediaItem place(const QByteArray &bytes)
    {
        MediaItem item;
        item.id = QByteArray::number(++idCounter).rightJustified(12, '\0');
        item.size[0] = bytes.size();
        item.cdn[0] = 1;
        QFile f(dir.filePath(item.id.toHex() + ".lumo"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return item;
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
        connect(decoder, &Decoder::Paint, this, [](AVFrame *frame) { av_frame_free(&frame); });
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

    // target: "http" for an address of the local service, "file" for the
    // path of a playable media file outside the course folder.
    void referencesReachNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("target");
        QTest::newRow("dash manifest, address") << DASH << "http";
        QTest::newRow("dash manifest, local file") << DASH << "file";
    }
    void referencesReachNothing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, target);
        KV_MEDIA(playable, MediaFixtures::Mp4);
        QFile source(playable);
        QVERIFY(source.open(QIODevice::ReadOnly));
        server.state().putCdnFile("/outside/v.mp4", source.readAll());
        server.clearRequests();
        const QByteArray address = target == "http"
            ? server.cdnUrl(7, "/outside/v.mp4").toEncoded()
            : QFile::encodeName(playable);
        QSignalSpy started(decoder, &Decoder::Started);
        QSignalSpy errors(decoder, &Decoder::Error);
        decoder->Open(place(text.replace("@TARGET@", address)));
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty() || !started.isEmpty(), OPEN_TIMEOUT_MS);
        QVERIFY2(server.requests().isEmpty(), qPrintable(server.requests().value(0).path));
        QVERIFY(started.isEmpty());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toInt(), 602);
    }

    // The engine skips the probe that decodes first frames only where the
    // header states what the first frames would: a doubt means the probe.
    void headerDescribesStreams_data()
    {
        QTest::addColumn<MediaFixtures::Kind>("kind");
        QTest::addColumn<QStringList>("remux");   // ffmpeg output options, else the fixture as made
        QTest::addColumn<bool>("described");
        const QStringList none;
        QTest::newRow("mp4, H.264 + AAC 44.1 kHz") << MediaFixtures::Mp4 << none << true;
        QTest::newRow("mp4, video only") << MediaFixtures::VideoOnly << none << true;
        QTest::newRow("mp4, two video streams") << MediaFixtures::TwoVideo << none << true;
        QTest::newRow("mp4, 4:4:4 video") << MediaFixtures::Yuv444 << none << true;
        // a 22 kHz AAC core may be doubled by SBR, and a mono one made stereo
        QTest::newRow("mp4, AAC 22 kHz mono") << MediaFixtures::LowRateAac << none << false;
        QTest::newRow("mp4, MP3 sound")
            << MediaFixtures::Mp3 << QStringList{"-c", "copy", "-f", "mp4"} << false;
        // fragments: the header states no duration
        QTest::newRow("fragmented mp4")
            << MediaFixtures::Mp4 << QStringList{"-c", "copy", "-movflags", "frag_keyframe+empty_moov", "-f", "mp4"}
            << false;
        QTest::newRow("webm") << MediaFixtures::WebM << none << false;
        QTest::newRow("mp3") << MediaFixtures::Mp3 << none << false;
    }
    void headerDescribesStreams()
    {
        QFETCH(MediaFixtures::Kind, kind);
        QFETCH(QStringList, remux);
        QFETCH(bool, described);
        KV_MEDIA(source, kind);
        QString path = source;
        if (!remux.isEmpty()) {
            path = dir.filePath(QString("remuxed-%1").arg(++idCounter));
            QVERIFY2(MediaFixtures::ffmpeg(QStringList{"-i", source} + remux + QStringList{path}),
                     qPrintable(MediaFixtures::error()));
        }
        AVFormatContext *format = nullptr;
        QCOMPARE(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
        const bool result = Decoder::HeaderDescribesStreams(format);
        avformat_close_input(&format);
        QCOMPARE(result, described);
    }
};

KV_TEST_MAIN(TestContainers)
#include "tst_containers.moc"
