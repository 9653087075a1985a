// The loading progress while a streamed media opens: one figure that only
// grows until the media starts, whether the container's index comes first or
// after the media data (where the open reads the file's end first).

#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/Overlay.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include "support/LocalService.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <atomic>

namespace {
const QString LID = "0123456789abcdef01234567";
const QString SEG = "0123456789abcdef0123456789abcdef";
const QString CID = "76543210fedcba9876543210";
constexpr int OPEN_TIMEOUT_MS = 20000;
// Long enough for a file of about 1.7 MB: more than the one MiB the reader
// waits for before the open reads on.
constexpr int SECONDS = 16;
// The CDN's pace: about a second for the file, so that the open waits visibly.
constexpr int BYTES_PER_SECOND = 2000000;
// The slow line: four seconds for the one MiB buffer.
constexpr int SLOW_BYTES_PER_SECOND = 250000;
constexpr qint64 MIB = 1048576;
} // namespace

class TestLoading : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    LocalService server;
    Decoder *decoder = nullptr;
    int idCounter = 0;

    QString cdnPath(const QByteArray &id) const
    {
        return "/" + LID + "/" + SEG + "/" + CID + "/" + id.toHex() + ".lumo";
    }

    // An item whose whole file is on the CDN and nothing of it in the folder.
    MediaItem place(const QByteArray &bytes)
    {
        MediaItem item;
        item.id = QByteArray::number(++idCounter).rightJustified(12, '\0');
        item.size[0] = bytes.size();
        item.cdn[0] = 1;
        server.state().putCdnFile(cdnPath(item.id), bytes);
        QFile::remove(dir.filePath(item.id.toHex() + ".lumo"));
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
        CONFIG->pcache = 1;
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

    void progressOnlyGrows_data()
    {
        // climbs: the open waits for most of the file, so the figure runs far
        QTest::addColumn<bool>("indexFirst");
        QTest::addColumn<bool>("climbs");
        QTest::newRow("index first") << true << false;
        QTest::newRow("index after the media data") << false << true;
    }
    void progressOnlyGrows()
    {
        QFETCH(bool, indexFirst);
        QFETCH(bool, climbs);
        KV_MEDIA(lecture, MediaFixtures::Lecture, SECONDS);
        QString path = lecture;
        if (!indexFirst) {
            path = dir.filePath("index-last.mp4");
            QVERIFY2(MediaFixtures::ffmpeg({"-i", lecture, "-c", "copy", "-map", "0", path}),
                     qPrintable(MediaFixtures::error()));
        }
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        server.addFault(QString("host=dl*;rate=%1").arg(BYTES_PER_SECOND));
        // The progress shown while the media opens, recorded on the Decoder thread.
        QMutex lock;
        QList<double> opening;
        QMetaObject::Connection c = connect(
            decoder, &Decoder::Loading, this,
            [this, &lock, &opening](double p, const QString &) {
                QMutexLocker locker(&lock);
                if (!decoder->Opened())
                    opening << p;
            },
            Qt::DirectConnection);
        QSignalSpy started(decoder, &Decoder::Started);
        decoder->Open(place(source.readAll()));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, OPEN_TIMEOUT_MS);
        disconnect(c);
        server.clearFaults();
        QMutexLocker locker(&lock);
        QString trace;
        for (double p : opening)
            trace += QString::number(p, 'f', 2) + ' ';
        for (int i = 1; i < opening.size(); ++i)
            QVERIFY2(opening[i] >= opening[i - 1], qPrintable(trace));
        if (climbs) {
            QVERIFY2(opening.size() > 3, qPrintable(trace));
            QVERIFY2(opening.last() > 0.5, qPrintable(trace));
        }
    }

    // The first picture of a streamed item comes with the bytes it needs, not
    // after a whole buffer: over a slow line it is shown while the file has
    // far less than pcache (1 MiB) of the item.
    void firstPictureBeforeBuffer()
    {
        KV_MEDIA(lecture, MediaFixtures::Lecture, SECONDS);
        QFile source(lecture);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QVERIFY(bytes.size() > 3 * MIB / 2);
        // A line slow enough that a whole buffer takes seconds.
        server.addFault(QString("host=dl*;rate=%1").arg(SLOW_BYTES_PER_SECOND));
        std::atomic<qint64> heldAtPicture{-1};
        QMetaObject::Connection c = connect(
            decoder, &Decoder::Paint, this,
            [this, &heldAtPicture](AVFrame *) {
                if (heldAtPicture < 0)
                    heldAtPicture = decoder->GetDownloader()->Offset();
            },
            Qt::DirectConnection);
        decoder->Open(place(bytes));
        QTRY_VERIFY_WITH_TIMEOUT(heldAtPicture >= 0, OPEN_TIMEOUT_MS);
        disconnect(c);
        server.clearFaults();
        QVERIFY2(heldAtPicture < MIB, qPrintable(QString::number(heldAtPicture)));
    }
};

KV_TEST_MAIN(TestLoading)
#include "tst_loading.moc"
