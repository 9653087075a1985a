// End to end: the whole window against the in-process local course service.
// A course with a video is imported and opened; the video streams from the
// local CDN and plays, is seeked and stopped; the resume position in metas
// and the watch report the service received match what was played, and
// reopening the item starts at the stored position.

#include "content/WMedia.h"
#include "controller/Session.h"
#include "controller/Win.h"
#include "media/Decoder.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/Config.h"
#include "support/ShownRows.h"
#include "support/LocalService.h"
#include "support/MediaFixtures.h"
#include "shell/MetaRows.h"
#include "shell/UploadRows.h"
#include "support/PackageFile.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

namespace {
const char *LID = "5a00000000000000000000e1";
const char *CID = "c000000000000000000000e1";
const char *CDN = "00112233445566778899aabbccddeeff";
const char *VIDEO = "5f00000000000000000000e1";
// Long enough that a resume position near half-way is still applied (the
// engine resumes only more than 30 seconds before the end).
constexpr int VIDEO_SECONDS = 64;
// Rate step of 2.0x: the test sees twice the media seconds in its time.
constexpr int RATE_STEP_2X = 15;
// Seconds of the first stretch, the seek target and the length of the second
// stretch (both longer than the 5 seconds a report needs).
constexpr int FIRST_UNTIL = 10;
constexpr int SEEK_TO = 20;
constexpr int SECOND_LENGTH = 8;
// Generous waits for a shared, loaded machine.
constexpr int OPEN_WAIT_MS = 20000;
constexpr int PLAY_WAIT_MS = 30000;

QByteArray raw(const char *hex)
{
    return QByteArray::fromHex(hex);
}

quint16 unit(int second)
{
    return quint16(qRound(second / 5.0));
}
} // namespace

class TestPlayback : public QObject
{
    Q_OBJECT

    LocalService server;
    Win *win = nullptr;
    WMedia *row = nullptr;
    QList<QPair<int, bool>> seconds;   // the engine's Playing signals as the window got them

    QJsonArray courseData(qint64 size) const
    {
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Lectures"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", VIDEO}, {"name", "Lecture one"},
                        {"time", VIDEO_SECONDS * 1000}, {"cdn", QJsonArray{1, 0}}, {"size", QJsonArray{size, 0}},
                        {"items", QJsonArray{QJsonObject{{"name", "Start"}, {"time", 0}}}}}};
    }


    // The last second before the first after-seek one, that one, and the last.
    void stretches(int *beforeSeek, int *afterSeek, int *last) const
    {
        *beforeSeek = *afterSeek = *last = -1;
        for (const auto &s : seconds) {
            if (s.first < 0)
                continue;
            if (s.second && *afterSeek < 0)
                *afterSeek = s.first;
            else if (*afterSeek < 0)
                *beforeSeek = s.first;
            *last = s.first;
        }
    }

    WMedia *mediaRow() const { return ShownRows::first<WMedia>(win); }

    static int resume()
    {
        return int(MetaRows::resumePosition(raw(VIDEO), -1));
    }

    static int storedUploads()
    {
        return UploadRows::all().size();
    }

private slots:
    void initTestCase()
    {
        KV_MEDIA(video, MediaFixtures::Mp4, VIDEO_SECONDS);
        QFile media(video);
        QVERIFY(media.open(QIODevice::ReadOnly));
        const QByteArray bytes = media.readAll();

        const QJsonObject package = LocalService::onePackage(LID, CID, CDN);
        QString error;
        QVERIFY2(server.begin(&error), qPrintable(error));
        QVERIFY2(server.state().addPackage(package, &error), qPrintable(error));
        server.state().setCourseData(CID, courseData(bytes.size()), 2);
        server.state().putCdnFile(DevServer::cdnPath(LID, CDN, CID, QString(VIDEO) + ".lumo"), bytes);

        QVERIFY(TestEnv::openDatabase());
        QCOMPARE(PackageFile::import(package), QString());
        CONFIG->pratea = true;   // the speed warning is tested on its own
        CONFIG->pcont = true;
        win = new Win();
        connect(win->decoder(), &Decoder::Playing, this,
                [this](int second, bool afterSeek) { seconds.append({second, afterSeek}); });
    }

    void cleanupTestCase()
    {
        delete win;
    }

    void openCourse()
    {
        win->openCourse(raw(LID), raw(CID));
        QTRY_VERIFY_WITH_TIMEOUT(row = mediaRow(), OPEN_WAIT_MS);
        QCOMPARE(row->id, raw(VIDEO));
        QCOMPARE(win->lid, raw(LID));
        QCOMPARE(win->cid, raw(CID));
    }

    void playSeekAndStop()
    {
        QVERIFY(row);
        win->playerArea()->Foot()->Rate()->SetValue(RATE_STEP_2X, false);
        win->openItem(row);
        QCOMPARE(win->currentItem, row);
        QTRY_VERIFY_WITH_TIMEOUT(win->playing, OPEN_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(win->position >= FIRST_UNTIL, PLAY_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(static_cast<Decoder *>(win->decoder())->DownloadedSeconds() >= SEEK_TO, PLAY_WAIT_MS);
        win->decoder()->Seek(SEEK_TO, 0);
        QTRY_VERIFY_WITH_TIMEOUT(win->stretchStart > 0 && win->position >= win->stretchStart + SECOND_LENGTH,
                                 PLAY_WAIT_MS);

        const int stoppedAt = win->position;
        win->stopSession(false, false);
        QVERIFY(!win->playing);
        QCOMPARE(resume(), stoppedAt);

        int beforeSeek, afterSeek, last;
        stretches(&beforeSeek, &afterSeek, &last);
        QCOMPARE(last, stoppedAt);
        QVERIFY2(beforeSeek >= FIRST_UNTIL && beforeSeek < SEEK_TO, qPrintable(QString::number(beforeSeek)));
        QVERIFY2(afterSeek > beforeSeek, qPrintable(QString::number(afterSeek)));
        QByteArray expected = raw(VIDEO);
        for (quint16 n : {unit(0), unit(beforeSeek), unit(afterSeek), unit(stoppedAt)}) {
            char bytes[2];
            qToBigEndian<quint16>(n, bytes);
            expected.append(bytes, 2);
        }

        QTRY_COMPARE_WITH_TIMEOUT(server.reports().size(), 1, OPEN_WAIT_MS);
        const DevReport report = server.reports().first();
        QCOMPARE(report.kind, 110);
        QCOMPARE(report.lid, raw(LID));
        QCOMPARE(report.cid, raw(CID));
        QCOMPARE(report.payload, expected);
        QTRY_COMPARE(storedUploads(), 0);   // delivered: the row is gone
    }

    void reopeningResumes()
    {
        const int stored = resume();
        QVERIFY(stored > 0);
        seconds.clear();
        win->openItem(row);
        QTRY_VERIFY_WITH_TIMEOUT(win->position > 0, OPEN_WAIT_MS);
        int first = -1;
        bool seeked = false;
        for (const auto &s : seconds) {
            if (s.first >= 0) {
                first = s.first;
                seeked = s.second;
                break;
            }
        }
        QVERIFY(seeked);
        // The seek lands on a key frame near the stored second.
        QVERIFY2(qAbs(first - stored) <= 10, qPrintable(QString("%1 vs %2").arg(first).arg(stored)));
        win->stopSession(false, false);
    }

    void closingStoresTheReportUnsent()
    {
        QTRY_COMPARE(storedUploads(), 0);
        const int reports = server.reports().size();
        win->openItem(row);
        QTRY_VERIFY_WITH_TIMEOUT(win->position > SECOND_LENGTH, OPEN_WAIT_MS);
        // The item resumes with a seek: wait for the stretch that starts there,
        // so that a second reported before the seek landed does not count.
        QTRY_VERIFY_WITH_TIMEOUT(win->stretchStart > 0, OPEN_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(win->position - win->stretchStart > SECOND_LENGTH, PLAY_WAIT_MS);
        const int closedAt = win->position;
        win->close();   // stops the session, waits for the engine's thread
        QVERIFY(!win->isVisible());
        // Seconds reach the window queued from the engine's thread: the stored
        // second is the last one delivered before the session stopped.
        QVERIFY2(qAbs(resume() - closedAt) <= 1, qPrintable(QString("%1 vs %2").arg(resume()).arg(closedAt)));
        QCOMPARE(storedUploads(), 1);
        const QByteArray body = UploadRows::all().value(0).body;
        QCOMPARE(body.left(2), QByteArray("\x6e\x01", 2));   // kind byte 110, format 1
        QCOMPARE(body.mid(2, 24), raw(LID) + raw(CID));
        QCOMPARE(body.mid(26, 12), raw(VIDEO));
        QCoreApplication::processEvents();
        QCOMPARE(server.reports().size(), reports);   // sent at the next start
    }
};

KV_TEST_MAIN(TestPlayback)
#include "tst_playback.moc"
