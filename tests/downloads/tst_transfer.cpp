// Transfers of the download worker against the local CDN: resuming a partial
// file, complete and over-long files, and the answers and faults of the CDN
// (broken transfers, server numbers, 400, lasting statuses, empty answers, a
// full disk, a missing folder or course, a peer with a wrong certificate).

#include "DownloadFixture.h"

#include "shell/Hosts.h"
#include "shell/Startup.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace {
// "dl0 http r=0 f=3": what the tests compare of each CDN request.
QStringList describe(const QList<DevRequest> &requests)
{
    QStringList out;
    for (const DevRequest &r : requests)
        out << QString("%1 %2 r=%3 f=%4")
                   .arg(r.host.section('.', 0, 0), r.tls ? "https" : "http", r.query.queryItemValue("r"),
                        r.query.queryItemValue("f"));
    return out;
}
} // namespace

class TestTransfer : public QObject
{
    Q_OBJECT
    DownloadFixture f;

    // Adds item A, opens the window and waits until it left the list.
    void downloadA()
    {
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QTRY_VERIFY(f.idle());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.startServer());
        QVERIFY(TestEnv::openDatabase());
        Startup::installTranslation();   // the tool tips are compared in English
    }
    void init()
    {
        QVERIFY(f.reset());
        f.build();
    }
    void cleanup() { f.screen.reset(); }

    void resume_data()
    {
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<int>("firstOffset");   // -1: no request at all
        const QByteArray source = DownloadFixture::source(DownloadFixture::MID_A);
        QTest::newRow("partial file of 1000 bytes") << source.left(1000) << 1000;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("complete file") << source << -1;
        // Longer than the entry: not a prefix of its file, so fetched again.
        QTest::newRow("longer than its size") << (source + QByteArray(10, 'x')) << 0;
    }
    void resume()
    {
        QFETCH(QByteArray, held);
        QFETCH(int, firstOffset);
        QVERIFY(DownloadFixture::write(DownloadFixture::filePath(DownloadFixture::MID_A), held));
        downloadA();
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)),
                 DownloadFixture::source(DownloadFixture::MID_A));
        QCOMPARE(f.storedEntries(), 0);
        const QList<DevRequest> requests = f.cdnRequests();
        if (firstOffset < 0) {
            QVERIFY(requests.isEmpty());
            return;
        }
        QVERIFY(!requests.isEmpty());
        const DevRequest &first = requests.first();
        QCOMPARE(first.path, DownloadFixture::cdnPath(DownloadFixture::MID_A));
        QCOMPARE(first.host, QString("dl0.localhost"));
        QVERIFY(!first.tls);
        QCOMPARE(first.query.toString(), QString("r=0&f=3&v=32&bytes=%1").arg(firstOffset));
    }

    // Faults after which the file still completes byte for byte.
    void recovers_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("paused");   // retries come after the retry pause
        QTest::newRow("broken twice")
            << QStringList{"host=dl*;path=*.lumo;cut=5000;times=2"}
            << QStringList() << false;   // a cut may also end cleanly: then the next request goes on at once
        QTest::newRow("302 names server 2")
            << QStringList{"host=dl0.*;status=302;times=1"}
            << QStringList{"dl0 http r=0 f=3", "dl2 http r=0 f=3"} << false;
        QTest::newRow("302 on the https retry")
            << QStringList{"host=dl0.*;status=200;times=1", "host=dl0.*;status=303;times=1"}
            << QStringList{"dl0 http r=0 f=3", "dl0 https r=1 f=3", "dl3 http r=0 f=3"} << false;
        QTest::newRow("400 restarts from 0")
            << QStringList{"host=dl*;status=400;times=1"}
            << QStringList{"dl0 http r=0 f=3", "dl0 http r=0 f=0"} << false;
        QTest::newRow("200 without a body")
            << QStringList{"host=dl*;status=200;times=2"}
            << QStringList{"dl0 http r=0 f=3", "dl0 https r=1 f=3", "dl0 http r=2 f=3"} << true;
        // Hostile replies: no more than the entry's size is ever taken in.
        QTest::newRow("chunks without end")
            << QStringList{"host=dl*;path=*.lumo;chunked"} << QStringList() << false;
        QTest::newRow("announcing 2 GiB, once")
            << QStringList{"host=dl*;path=*.lumo;length=2147483648;times=1"} << QStringList() << false;
        QTest::newRow("refused connection")
            << QStringList{"host=dl*;refuse=1;times=1"}
            << QStringList{"dl0 http r=0 f=3"} << false;   // the toolkit itself sends it once more
    }
    void recovers()
    {
        QFETCH(QStringList, rules);
        QFETCH(QStringList, requests);
        QFETCH(bool, paused);
        for (const QString &rule : rules)
            QVERIFY(f.fault(rule));
        const QByteArray source = DownloadFixture::source(DownloadFixture::MID_A);
        QVERIFY(DownloadFixture::write(DownloadFixture::filePath(DownloadFixture::MID_A), source.left(1000)));
        downloadA();
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)), source);
        const QList<DevRequest> seen = f.cdnRequests();
        QVERIFY2(describe(seen).mid(seen.size() - requests.size()) == requests, qPrintable(describe(seen).join(", ")));
        // Every attempt number goes with its scheme: even http, odd https.
        for (const DevRequest &r : seen)
            QCOMPARE(r.tls, r.query.queryItemValue("r").toInt() % 2 == 1);
        if (!requests.isEmpty() && requests.last().contains("f=0"))
            QCOMPARE(seen.last().query.queryItemValue("bytes"), QString("0"));
        for (int i = 1; paused && i < seen.size(); ++i)
            QVERIFY2(seen[i].receivedMs - seen[i - 1].receivedMs >= DownloadFixture::TEST_PAUSE_MS - 5,
                     "a retry came without the pause");
    }

    // A server that keeps naming servers is followed, but never in a tight loop.
    void endlessServerNumbersAreSlowedDown()
    {
        QVERIFY(f.fault("host=dl*;status=302"));
        f.screen->worker->retryPauseMs = 200;
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        const int quick = SDownloader::QUICK_ANSWERS + 1;
        QTRY_VERIFY_WITH_TIMEOUT(f.cdnRequests().size() >= quick + 3, DownloadFixture::WAIT_MS);
        f.screen->setPaused(true, QByteArray());
        const QList<DevRequest> seen = f.cdnRequests();
        for (int i = quick + 1; i < quick + 3; ++i)
            QVERIFY(seen[i].receivedMs - seen[i - 1].receivedMs >= 195);
        QVERIFY(seen.size() < 40);
        QTRY_VERIFY(f.idle());
        QTRY_COMPARE(f.screen->entries().first()->error, -1);   // interrupted, not failed
    }

    // A lasting status fails the entry: error icon without text, skipped by
    // later starts, eligible again after a reset.
    void lastingStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void lastingStatus()
    {
        QFETCH(int, status);
        QVERIFY(f.fault(QString("host=dl*;path=*a1.lumo;status=%1").arg(status)));
        QVERIFY(f.add(DownloadFixture::MID_A));
        QVERIFY(f.add(DownloadFixture::MID_B));
        f.open();
        WDownload *a = f.screen->entries().first();
        QTRY_COMPARE_WITH_TIMEOUT(f.screen->entries().size(), 1, DownloadFixture::WAIT_MS);   // B done
        QCOMPARE(f.screen->entries().first(), a);
        QCOMPARE(a->error, status);
        QVERIFY(a->errorIcon && a->errorIcon->isVisibleTo(a));
        QVERIFY(a->errorIcon->toolTip().isEmpty());
        QVERIFY(f.screen->resetButton->isVisibleTo(f.screen.get()));
        QVERIFY(f.idle());
        QCOMPARE(f.cdnRequests().size(), 2);   // A once, B once; A is not asked again
        f.server.clearFaults();
        f.screen->resetErrors();
        QVERIFY(!a->errorIcon->isVisibleTo(a));
        QVERIFY(!f.screen->resetButton->isVisibleTo(f.screen.get()));
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)),
                 DownloadFixture::source(DownloadFixture::MID_A));
    }

    // Entries that cannot have a file fail at once, without a request or a file.
    void noTarget_data()
    {
        QTest::addColumn<QString>("row");   // how the course row is spoilt
        QTest::addColumn<bool>("dropFolder");
        QTest::addColumn<bool>("linkOut");
        QTest::newRow("folder gone") << QString() << true << false;
        QTest::newRow("course row gone") << QString("gone") << false << false;
        QTest::newRow("relative folder") << QString("relative") << false << false;
        QTest::newRow("bad CDN segment") << QString("segment") << false << false;
        QTest::newRow("target links out of the folder") << QString() << false << true;
    }
    void noTarget()
    {
        QFETCH(QString, row);
        QFETCH(bool, dropFolder);
        QFETCH(bool, linkOut);
        const QByteArray lid = DownloadFixture::raw(DownloadFixture::LID);
        const QByteArray cid = DownloadFixture::raw(DownloadFixture::CID);
        if (row == "gone")
            QVERIFY(CourseRows::remove(lid, cid));
        else if (row == "relative")
            QVERIFY(CourseRows::setPath(lid, cid, "course/"));
        else if (row == "segment")
            QVERIFY(CourseRows::storeRefresh(lid, cid, R"({"cdn":"../x"})", QByteArray(), 0));
        if (dropFolder)
            QVERIFY(QDir(DownloadFixture::folder()).removeRecursively());
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim");
        if (linkOut) {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly) && v.write("mine") == 4);
            v.close();
            QVERIFY(QFile::link(victim, DownloadFixture::filePath(DownloadFixture::MID_A)));
        }
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        WDownload *a = f.screen->entries().first();
        QTRY_COMPARE_WITH_TIMEOUT(a->error, int(SDownloader::OpenFailed), DownloadFixture::WAIT_MS);
        QTRY_VERIFY(f.idle());
        QCOMPARE(a->errorIcon->toolTip(), QString("Error 5 occurred while opening the file."));
        QVERIFY(f.screen->resetButton->isVisibleTo(f.screen.get()));
        QVERIFY(f.cdnRequests().isEmpty());
        if (linkOut) {
            QCOMPARE(DownloadFixture::read(victim), QByteArray("mine"));
            QVERIFY(QFileInfo(DownloadFixture::filePath(DownloadFixture::MID_A)).isSymLink());
            QVERIFY(QFile::remove(DownloadFixture::filePath(DownloadFixture::MID_A)));
        } else {
            QVERIFY(!QFile::exists(DownloadFixture::filePath(DownloadFixture::MID_A)));
        }
        QCOMPARE(f.storedEntries(), 1);
    }

    // A write that fails (the file may not grow past a limit) aborts the
    // transfer and retries; the attempt ends with code 3 and the file error.
    void writeFailure()
    {
        constexpr rlim_t LIMIT = 100000;
        struct Limit {
            rlimit old;
            Limit() { getrlimit(RLIMIT_FSIZE, &old); }
            ~Limit() { setrlimit(RLIMIT_FSIZE, &old); }   // also when a check fails
        } limit;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = limit.old;
        small.rlim_cur = LIMIT;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.cdnRequests().size() >= 3, DownloadFixture::WAIT_MS);
        f.screen->setPaused(true, QByteArray());
        QTRY_VERIFY(f.idle());
        setrlimit(RLIMIT_FSIZE, &limit.old);
        WDownload *a = f.screen->entries().first();
        QTRY_COMPARE(a->error, int(SDownloader::WriteFailed));
        QCOMPARE(a->errorIcon->toolTip(), QString("Error 2 occurred while writing the file."));
        const QByteArray held = DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A));
        QCOMPARE(held.size(), int(LIMIT));
        QCOMPARE(held, DownloadFixture::source(DownloadFixture::MID_A).left(LIMIT));
        // Nothing is lost: once there is room the entry completes.
        f.screen->resetErrors();
        f.screen->setPaused(false, QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)),
                 DownloadFixture::source(DownloadFixture::MID_A));
    }

    // The course folder removed while an entry is written (Delete Files, or by
    // hand): the entry fails and stays, it never finishes as if its file were
    // there.
    void folderRemovedWhileWriting()
    {
        QVERIFY(f.fault("host=dl*;rate=40000"));
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        const QString file = DownloadFixture::filePath(DownloadFixture::MID_A);
        QPointer<WDownload> a = f.screen->entries().first();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, DownloadFixture::WAIT_MS);
        QVERIFY(QDir(DownloadFixture::folder()).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(!a || a->error != 0, DownloadFixture::WAIT_MS);
        QVERIFY2(a, "the entry finished although its file was removed");
        QVERIFY(a->error == SDownloader::WriteFailed || a->error == SDownloader::OpenFailed);
        QCOMPARE(f.storedEntries(), 1);
        QVERIFY(!QFile::exists(file));
    }

    // A CDN whose certificate nobody trusts: the https attempt fails like a
    // broken transfer and is retried over http; the error is never ignored.
    void wrongCertificate()
    {
        DevServer stranger;
        const QString certs = TestEnv::root() + "/stranger";
        QVERIFY(DevServer::makeCertificates(certs));
        QVERIFY(stranger.useCertificates(certs));
        QVERIFY(stranger.start());
        stranger.state().putCdnFile(DownloadFixture::cdnPath(DownloadFixture::MID_A),
                                    DownloadFixture::source(DownloadFixture::MID_A));
        QVERIFY(stranger.addFault("host=dl*;status=200;times=1"));   // an empty answer: retried
        const QString trusted = f.server.hostPort();
        Hosts::set(trusted, stranger.hostPort(), trusted);
        downloadA();
        Hosts::set(trusted, trusted, trusted);
        const QStringList seen = describe(stranger.requests("dl*"));
        QVERIFY2(seen == (QStringList{"dl0 http r=0 f=3", "dl0 http r=2 f=3"}), qPrintable(seen.join(", ")));
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)),
                 DownloadFixture::source(DownloadFixture::MID_A));
    }
};

KV_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
