// End to end, offline learning: three items (one in its low-complexity
// variant) are put on the download list through the window and fetched whole
// inside the download window (the clock is injected); the service then goes
// away and the program starts again: the course opens from its stored
// document, each downloaded item plays from the start, seeks into its last
// minute and plays on without a request for its bytes; the watch reports wait
// in the queue and reach the service once it is back.

#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Win.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/Config.h"
#include "support/ShownRows.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "shell/UploadRows.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const char *LID = "5a00000000000000000000f1";
const char *CID = "c000000000000000000000f1";
const char *CDN = "00112233445566778899aabbccddeef1";
const char *const ITEMS[] = {"5f00000000000000000000a1", "5f00000000000000000000b2", "5f00000000000000000000c3"};
constexpr int LOW_ITEM = 1;   // the item that has a low-complexity variant
constexpr int VIDEO_SECONDS = 64;
// Seconds into the last minute where playback goes on after the seek.
constexpr int SEEK_TO = VIDEO_SECONDS - 20;
// Rate step of 2.0x: the test sees twice the media seconds in its time.
constexpr int RATE_STEP_2X = 15;
// Generous waits for a shared, loaded machine.
constexpr int WAIT_MS = 30000;

QByteArray raw(const char *hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

class TestOffline : public QObject
{
    Q_OBJECT

    LocalService server;
    quint16 port = 0;   // the service comes back where the program knows it
    QByteArray normal, low;   // the bytes of the two variants
    Win *win = nullptr;

    QJsonArray courseData() const
    {
        QJsonArray data{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Lectures"}}};
        for (int i = 0; i < 3; ++i) {
            const qint64 lowSize = i == LOW_ITEM ? low.size() : 0;
            data.append(QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", ITEMS[i]},
                                    {"name", QString("Lecture %1").arg(i + 1)}, {"time", VIDEO_SECONDS * 1000},
                                    {"cdn", QJsonArray{1, lowSize ? 1 : 0}},
                                    {"size", QJsonArray{qint64(normal.size()), lowSize}}});
        }
        return data;
    }

    static QJsonObject package() { return LocalService::onePackage(LID, CID, CDN); }

    bool startServer()
    {
        QString error;
        if (!server.begin(&error, port) || !server.state().addPackage(package(), &error)) {
            qWarning("service: %s", qPrintable(error));
            return false;
        }
        port = server.port();
        server.state().setCourseData(CID, courseData(), 2);
        for (int i = 0; i < 3; ++i) {
            const QString name = QString(ITEMS[i]);
            server.state().putCdnFile(DevServer::cdnPath(LID, CDN, CID, name + ".lumo"), normal);
            if (i == LOW_ITEM)
                server.state().putCdnFile(DevServer::cdnPath(LID, CDN, CID, name + "L.lumo"), low);
        }
        return true;
    }

    QList<WMedia *> mediaRows() const { return ShownRows::all<WMedia>(win); }

    void openCourse(QList<WMedia *> *rows)
    {
        win->openCourse(raw(LID), raw(CID));
        QTRY_COMPARE_WITH_TIMEOUT((*rows = mediaRows()).size(), 3, WAIT_MS);
    }

    QString file(int i) const
    {
        const QString folder = QDir(TestEnv::documents() + "/Kestrova/" + QString(LID)).absolutePath();
        return folder + '/' + ITEMS[i] + (i == LOW_ITEM ? "L" : "") + ".lumo";
    }

    static int storedUploads()
    {
        return UploadRows::all().size();
    }

private slots:
    void initTestCase()
    {
        KV_MEDIA(video, MediaFixtures::Mp4, VIDEO_SECONDS);
        KV_MEDIA(lowVideo, MediaFixtures::VideoOnly, VIDEO_SECONDS);
        QFile a(video), b(lowVideo);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        normal = a.readAll();
        low = b.readAll();
        QVERIFY(startServer());
        QVERIFY(TestEnv::openDatabase());
        QCOMPARE(PackageFile::import(package()), QString());
        CONFIG->pratea = true;
        CONFIG->vlow = true;
    }

    void cleanupTestCase() { delete win; }

    void downloadThreeItems()
    {
        win = new Win();
        QList<WMedia *> rows;
        openCourse(&rows);
        for (WMedia *row : rows)
            win->addToDownloadList(row);
        SDownloads *list = win->sidePanel()->downloads;
        QCOMPARE(list->entries().size(), 3);
        QCOMPARE(list->entries().at(LOW_ITEM)->low, 1);
        QVERIFY(list->entries().isEmpty() == false && server.cdnRequests().isEmpty());   // window not open
        // Eleven at night inside a window of 22 to 24, as the settings screen would set it.
        list->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(23, 0)); });
        list->setSchedule(22, 24);
        QTRY_VERIFY_WITH_TIMEOUT(list->entries().isEmpty(), WAIT_MS);
        for (int i = 0; i < 3; ++i) {
            QFile f(file(i));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file(i)));
            QVERIFY(f.readAll() == (i == LOW_ITEM ? low : normal));
        }
        win->close();
        delete win;
        win = nullptr;
        server.stop();
    }

    void playsOfflineAfterRestart()
    {
        server.clearRequests();
        const int reportsBefore = storedUploads();
        win = new Win();
        QList<WMedia *> rows;
        openCourse(&rows);   // from the stored document: the service is down
        for (int i = 0; i < 3; ++i) {
            WMedia *row = rows.at(i);
            win->playerArea()->Foot()->Rate()->SetValue(RATE_STEP_2X, false);
            win->openItem(row);
            QTRY_VERIFY_WITH_TIMEOUT(win->playing && win->position >= 2, WAIT_MS);
            QVERIFY(win->position < 10);   // from the start
            QCOMPARE(static_cast<Decoder *>(win->decoder())->DownloadedSeconds(), VIDEO_SECONDS);
            win->decoder()->Seek(SEEK_TO, 0);
            QTRY_VERIFY_WITH_TIMEOUT(win->position >= SEEK_TO + 6, WAIT_MS);
            QCOMPARE(static_cast<Decoder *>(win->decoder())->GetDownloader()->RequestCount(), 0);
            win->stopSession(false, false);
        }
        QTRY_COMPARE_WITH_TIMEOUT(storedUploads(), reportsBefore + 3, WAIT_MS);
        win->close();
        delete win;
        win = nullptr;
    }

    void reportsReachTheServiceWhenItIsBack()
    {
        QVERIFY(startServer());
        win = new Win();   // the next start sends the stored reports
        QTRY_COMPARE_WITH_TIMEOUT(storedUploads(), 0, WAIT_MS);
        QCOMPARE(server.reports().size(), 3);
        QVERIFY(server.cdnRequests().isEmpty());
    }
};

KV_TEST_MAIN(TestOffline)
#include "tst_offline.moc"
