// Crash safety: a child process (this binary, started again in its writer
// role) opens a course again and again, so that every refresh stores a new
// course document, queues a report after each, has the scheduled downloader
// write one media file and the streaming fetch of the player another; it is
// killed with SIGKILL at a random moment. The next start then finds the
// database whole, the library, the report queue and the download queue as
// last committed, partial media files that are prefixes of the served files,
// and the download and the streaming fetch go on from their ends.
//
// KV_KILL9_CYCLES repeats the cycle (scripts/kill9.sh); KV_KILL9_SEED fixes
// the random moments.

#include "controller/Uploads.h"
#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "library/ServiceFixture.h"
#include "media/Downloader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>

namespace {
const char *const CHILD_ENV = "KV_CRASH_CHILD";
const char *const MID = "aa00000000000000000000a1";
const char *const STREAMED = "bb00000000000000000000b2";   // the item that plays
// Large enough that the throttled transfer is still writing when the child is
// killed, small enough for one CI cycle.
constexpr int MEDIA_SIZE = 3000000;
// Bytes per second the CDN sends in the cycle: the transfer takes several seconds.
constexpr int MEDIA_RATE = 300000;
// Lesson rows per stored document: each refresh rewrites several database pages.
constexpr int DOC_ROWS = 200;
// Generous waits for a shared, loaded machine.
constexpr int WAIT_MS = 60000;

QByteArray raw(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray mediaBytes()
{
    QByteArray b(MEDIA_SIZE, Qt::Uninitialized);
    for (int i = 0; i < MEDIA_SIZE; ++i)
        b[i] = char((i * 31 + i / 1021) % 253);
    return b;
}

// The course document of one refresh: its version is the first segment's name.
QJsonArray document(int version)
{
    QJsonArray items;
    for (int i = 0; i < DOC_ROWS; ++i)
        items.append(QJsonObject{{"type", "text"}, {"name", QString("Lesson %1 of version %2").arg(i).arg(version)}});
    return QJsonArray{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", QString::number(version)}, {"items", items}}};
}

QString mediaPath(const char *mid = MID)
{
    return ServiceFixture::folder(ServiceFixture::CID_A) + SDownloads::fileName(raw(mid), 0);
}

QString cdnPath(const char *mid = MID)
{
    return DevServer::cdnPath(ServiceFixture::LID, ServiceFixture::CDN_A, ServiceFixture::CID_A,
                              SDownloads::fileName(raw(mid), 0));
}

// The player's streaming fetch of the STREAMED item into file (opened by the
// caller as the Decoder opens it), started at the file's length.
std::unique_ptr<Downloader> startStream(QFile *file)
{
    std::unique_ptr<Downloader> fetch(new Downloader(nullptr, file));
    fetch->moveToThread(fetch.get());
    fetch->start();
    QMetaObject::invokeMethod(fetch.get(), &Downloader::CreateManager, Qt::QueuedConnection);
    fetch->SetPathPrefix("." + Hosts::cdn() + "/" + ServiceFixture::LID + "/" + ServiceFixture::CDN_A + "/"
                         + ServiceFixture::CID_A + "/");
    fetch->Start(STREAMED, MEDIA_SIZE, 1);
    return fetch;
}

void stopStream(Downloader *fetch)
{
    fetch->Abort();
    fetch->quit();
    fetch->wait();
}

QDateTime insideWindow()
{
    return QDateTime(QDate(2026, 3, 10), QTime(23, 0));
}

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The writer: what the program does while a course is open and a download
// runs. Prints "refresh <version>" once a document is stored and
// "report <count>" once a report is committed; never ends by itself.
int runChild()
{
    Hosts::set(qEnvironmentVariable("KV_CRASH_SERVICE"), qEnvironmentVariable("KV_CRASH_SERVICE"),
               qEnvironmentVariable("KV_CRASH_SERVICE"), qEnvironmentVariable("KV_CRASH_CA"));
    if (!TestEnv::openDatabase())
        return 2;
    ServiceFixture f;
    f.newClient();
    Uploads uploads(f.service.get());
    int reports = 0;
    // Each opening that ended: the stored document's stamp, a report, and the
    // course closed and opened again (a new refresh).
    Service::Hooks hooks;
    hooks.busy = [&](bool on) {
        if (on)
            return;
        say("refresh " + QByteArray::number(ServiceFixture::stored(ServiceFixture::CID_A).sync));
        uploads.queueReport(Uploads::WatchLog, QByteArray(200, char('a' + reports % 26)), true);
        say("report " + QByteArray::number(++reports));
        QTimer::singleShot(0, [&] {
            f.service->closeCourse(0, 0, QString());
            f.service->openCourse(raw(ServiceFixture::LID), raw(ServiceFixture::CID_A));
        });
    };
    f.service->setHooks(hooks);
    SDownloads downloads(nullptr, &insideWindow);
    downloads.addEntry(raw(ServiceFixture::LID), raw(ServiceFixture::CID_A), raw(MID), 0, MEDIA_SIZE, "Item");
    downloads.setSchedule(22, 24);
    QFile streamed(mediaPath(STREAMED));
    if (!streamed.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return 3;
    const auto fetch = startStream(&streamed);
    f.service->openCourse(raw(ServiceFixture::LID), raw(ServiceFixture::CID_A));
    return qApp->exec();
}
} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

    ServiceFixture f;
    QByteArray media = mediaBytes();
    int cycles = qMax(1, qEnvironmentVariableIntValue("KV_KILL9_CYCLES"));
    quint32 seed = qEnvironmentVariableIsSet("KV_KILL9_SEED") ? qEnvironmentVariable("KV_KILL9_SEED").toUInt()
                                                               : QRandomGenerator::global()->generate();

    static qint64 count(const char *sql)
    {
        QSqlQuery q(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One cycle: a fresh library, the writer started and killed, then the checks.
    void cycle(QRandomGenerator &random)
    {
        QVERIFY(f.reset());
        f.server.state().setCourseData(ServiceFixture::CID_A, document(1), 1);
        f.server.state().putCdnFile(cdnPath(), media);
        f.server.state().putCdnFile(cdnPath(STREAMED), media);
        QVERIFY(f.server.addFault(QString("host=dl*;rate=%1").arg(MEDIA_RATE)));
        const QString downloaded = mediaPath(), streamedPath = mediaPath(STREAMED);
        QFile::remove(downloaded);
        QFile::remove(streamedPath);
        QSqlDatabase::database().close();   // the writer is the program now

        // Killed after a random number of stored reports and a random share of
        // the file, so that the kill falls during a refresh, a report or a write.
        const int reportsBeforeKill = 1 + int(random.bounded(12));
        const qint64 bytesBeforeKill = 1 + qint64(random.bounded(MEDIA_SIZE * 3 / 4));
        const qint64 streamedBeforeKill = 1 + qint64(random.bounded(MEDIA_SIZE * 3 / 4));
        int reported = 0, refreshed = 0, version = 1;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(CHILD_ENV, "1");
        env.insert("KV_CRASH_SERVICE", f.server.hostPort());
        env.insert("KV_CRASH_CA", TestEnv::root() + "/certs/ca.crt");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&child, &QProcess::readyReadStandardOutput, this, [&] {
            while (child.canReadLine()) {
                const QList<QByteArray> words = child.readLine().trimmed().split(' ');
                if (words.value(0) == "report")
                    reported = words.value(1).toInt();
                if (words.value(0) == "refresh") {
                    refreshed = words.value(1).toInt();
                    // A newer document for the next refresh to store.
                    ++version;
                    f.server.state().setCourseData(ServiceFixture::CID_A, document(version), version);
                }
            }
        });
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY2(QTest::qWaitFor([&] {
                     return (reported >= reportsBeforeKill && QFileInfo(downloaded).size() >= bytesBeforeKill
                             && QFileInfo(streamedPath).size() >= streamedBeforeKill)
                         || child.state() == QProcess::NotRunning;
                 }, WAIT_MS),
                 qPrintable(QString("seed %1: reports %2, file %3").arg(seed).arg(reported).arg(QFileInfo(downloaded).size())));
        QCOMPARE(child.state(), QProcess::Running);
        child.kill();   // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        child.disconnect(this);
        const qint64 held = QFileInfo(downloaded).size();
        const qint64 streamedHeld = QFileInfo(streamedPath).size();
        qInfo("seed %u: killed after %d reports, refresh %d, %lld downloaded, %lld streamed bytes", seed, reported,
              refreshed, held, streamedHeld);

        // The next start: the database opens whole, in its journal mode.
        QVERIFY(TestEnv::openDatabase());
        QSqlQuery check("PRAGMA integrity_check");
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QString("ok"));
        QSqlQuery mode("PRAGMA journal_mode");
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QString("delete"));

        // The library: both courses, course A's document a whole one at least
        // as new as the last reported.
        QCOMPARE(count("SELECT COUNT(*) FROM courses"), qint64(2));
        const QJsonArray stored = QJsonDocument::fromJson(ServiceFixture::stored(ServiceFixture::CID_A).data).array();
        QCOMPARE(stored.size(), 1);
        const int storedVersion = stored.first().toObject().value("name").toString().toInt();
        QVERIFY2(storedVersion >= refreshed, qPrintable(QString("stored %1, reported %2").arg(storedVersion).arg(refreshed)));
        QCOMPARE(stored, document(storedVersion));
        QCOMPARE(int(ServiceFixture::stored(ServiceFixture::CID_A).sync), storedVersion);

        // The report queue: every committed report, at most one more.
        const qint64 reports = count("SELECT COUNT(*) FROM uploads");
        QVERIFY2(reports >= reported && reports <= reported + 1,
                 qPrintable(QString("%1 stored, %2 reported").arg(reports).arg(reported)));

        // The streamed file is a prefix, and playing it again fetches on from its end.
        QVERIFY(streamedHeld > 0 && streamedHeld <= MEDIA_SIZE);
        QVERIFY2(read(streamedPath) == media.left(int(streamedHeld)),
                 "the streamed file is not a prefix of the served file");
        f.server.clearFaults();
        f.server.clearRequests();
        {
            QFile streamed(streamedPath);
            QVERIFY(streamed.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
            const auto fetch = startStream(&streamed);
            QTRY_VERIFY_WITH_TIMEOUT(fetch->Offset() >= MEDIA_SIZE || fetch->ErrorCode() != 0, WAIT_MS);
            QCOMPARE(fetch->ErrorCode(), 0);
            stopStream(fetch.get());
        }
        QVERIFY(read(streamedPath) == media);
        if (streamedHeld < MEDIA_SIZE)
            QCOMPARE(f.server.requests("dl*").value(0).query.queryItemValue("bytes").toLongLong(), streamedHeld);

        // The download queue and the partial file (on a slow machine the
        // transfer may have ended before the kill: then its entry is gone).
        const qint64 entries = count("SELECT COUNT(*) FROM downloads");
        QVERIFY(held > 0 && held <= MEDIA_SIZE);
        QVERIFY2(read(downloaded) == media.left(int(held)), "the partial file is not a prefix of the served file");
        if (held == MEDIA_SIZE) {
            QVERIFY(entries <= 1);
            return;
        }
        QCOMPARE(entries, qint64(1));

        // The download goes on from the end of the partial file.
        f.server.clearRequests();
        SDownloads downloads(nullptr, &insideWindow);
        QCOMPARE(downloads.entries().size(), 1);
        downloads.setSchedule(22, 24);
        QTRY_VERIFY_WITH_TIMEOUT(downloads.entries().isEmpty(), WAIT_MS);
        QTRY_VERIFY(!downloads.worker->busy);
        QVERIFY(read(downloaded) == media);
        const QList<DevRequest> requests = f.server.requests("dl*");
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().query.queryItemValue("bytes").toLongLong(), held);
    }

private slots:
    void initTestCase() { QVERIFY(f.startServer()); }

    void killedWriterLeavesEverythingUsable()
    {
        qInfo("seed %u, %d cycles", seed, cycles);
        QRandomGenerator random(seed);
        for (int i = 0; i < cycles; ++i) {
            cycle(random);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(CHILD_ENV)) {
        // The writer keeps the parent's throwaway folders (inherited environment).
        QApplication app(argc, argv);
        TestEnv::prepareApplication();
        return runChild();
    }
    TestEnv::isolate();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEnv::prepareApplication();
    TestCrash tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_crash.moc"
