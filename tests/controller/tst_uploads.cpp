// The report queue against the local course service: stored bodies, delivery
// and deletion, failures that keep the row, the resend at the next start, and
// reports held in memory while the database refuses writes.
#include "controller/Uploads.h"
#include "library/ServiceFixture.h"
#include "shell/UploadRows.h"

#include <QNetworkReply>
#include <QSqlQuery>

class TestUploads : public QObject
{
    Q_OBJECT
    ServiceFixture f;

    static QList<QPair<qint64, QByteArray>> rows()
    {
        QList<QPair<qint64, QByteArray>> out;
        for (const UploadRow &row : UploadRows::all())
            out.append({row.id, row.body});
        return out;
    }

    static QByteArray expectedBody(char kindByte, const QByteArray &payload)
    {
        return QByteArray(1, kindByte) + '\x01' + ServiceFixture::raw(ServiceFixture::LID)
            + ServiceFixture::raw(ServiceFixture::CID_A) + payload;
    }

private slots:
    void initTestCase() { QVERIFY(f.startServer()); }
    void init()
    {
        QVERIFY(f.reset());
        QVERIFY(f.open(ServiceFixture::CID_A));   // reports carry the opened course
        f.server.clearRequests();
    }

    void storedWhileDownSentAtNextStart()
    {
        const QByteArray log = QByteArray::fromHex("aabbccddeeff001122334455") + QByteArray("\x00\x01\x00\x04", 4);
        QVERIFY(f.server.addFault("method=POST;refuse=1"));
        Uploads uploads(f.service.get());
        QSignalSpy finished(&uploads, &Uploads::Finished);
        uploads.queueReport(Uploads::WatchLog, log, false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().at(0).second, expectedBody('\x6e', log));   // 110, 1, lid, cid, payload

        // next start: another course is open, the stored body goes out unchanged
        f.server.clearFaults();
        f.newClient();
        QVERIFY(f.open(ServiceFixture::CID_B));
        f.server.clearRequests();
        Uploads next(f.service.get());
        QSignalSpy sent(&next, &Uploads::Finished);
        next.resendStored();
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(1).toBool(), true);
        QVERIFY(rows().isEmpty());
        QCOMPARE(f.posts().size(), 1);
        QCOMPARE(f.posts().at(0).body, expectedBody('\x6e', log));
        QCOMPARE(f.server.reports().last().cid, ServiceFixture::raw(ServiceFixture::CID_A));
    }

    // Stored rows are sent by their own id whatever it is (SQLite lets a row
    // hold any 64-bit id): each is deleted once taken, none is queued again.
    void storedIdsOfAnySize_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("usual") << qint64(7);
        QTest::newRow("beyond 31 bits") << (qint64(1) << 31);
        QTest::newRow("beyond 32 bits, low part 3") << (qint64(1) << 32) + 3;
        QTest::newRow("negative") << qint64(-5);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    }
    void storedIdsOfAnySize()
    {
        QFETCH(qint64, id);
        // Rows with chosen ids, which the program never writes itself: planted directly.
        QSqlQuery q;
        q.prepare("INSERT INTO uploads (id, body) VALUES (?, ?)");
        q.addBindValue(id);
        q.addBindValue(expectedBody('\x6e', "stored"));
        QVERIFY(q.exec());
        q.prepare("INSERT INTO uploads (id, body) VALUES (3, ?)");   // the row a cut id would name
        q.addBindValue(expectedBody('\x6e', "three"));
        QVERIFY(q.exec());
        Uploads uploads(f.service.get());
        QSignalSpy finished(&uploads, &Uploads::Finished);
        uploads.resendStored();
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(finished.at(0).at(1).toBool() && finished.at(1).at(1).toBool());
        QVERIFY2(rows().isEmpty(), qPrintable(QString::number(rows().size())));
        QCOMPARE(f.posts().size(), 2);
    }

    void statusDecidesDeletion_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("kept");
        QTest::newRow("accepted") << QString() << false;
        QTest::newRow("redirect, not followed") << QString("status=302") << false;
        QTest::newRow("400") << QString("status=400") << true;
        QTest::newRow("404") << QString("status=404") << true;
        QTest::newRow("500") << QString("status=500") << true;
        QTest::newRow("cut connection") << QString("refuse=1") << true;
    }
    void statusDecidesDeletion()
    {
        QFETCH(QString, fault);
        QFETCH(bool, kept);
        if (!fault.isEmpty())
            QVERIFY(f.server.addFault("method=POST;" + fault));
        Uploads uploads(f.service.get());
        QSignalSpy finished(&uploads, &Uploads::Finished);
        uploads.queueReport(Uploads::ExamResult, "result", false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(rows().size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(rows().at(0).second, expectedBody('\x6f', "result"));
    }

    // The service reads the report (and may keep it) but closes the connection
    // without answering: the network layer must not send it again by itself;
    // the row waits for the next start.
    void sentOncePerAttempt_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kept");   // reports the service kept
        QTest::newRow("read, then closed") << QString("refuse=1") << 0;
        QTest::newRow("kept, then closed") << QString("drop=1") << 1;
    }
    void sentOncePerAttempt()
    {
        QFETCH(QString, fault);
        QFETCH(int, kept);
        QVERIFY(f.server.addFault("method=POST;" + fault));
        const int before = f.server.reports().size();
        Uploads uploads(f.service.get());
        QSignalSpy finished(&uploads, &Uploads::Finished);
        uploads.queueReport(Uploads::WatchLog, "log", false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QTRY_VERIFY(f.network->findChildren<QNetworkReply *>().isEmpty());
        QCOMPARE(f.posts().size(), 1);
        QCOMPARE(f.server.reports().size(), before + kept);
        QCOMPARE(rows().size(), 1);

        // the next start sends it once more, and only once
        f.server.clearFaults();
        f.server.clearRequests();
        QSignalSpy again(&uploads, &Uploads::Finished);
        uploads.resendStored();
        QTRY_COMPARE(again.count(), 1);
        QVERIFY(rows().isEmpty());
        QCOMPARE(f.posts().size(), 1);
    }

    void storeOnlySendsNothing()
    {
        Uploads uploads(f.service.get());
        uploads.queueReport(Uploads::WatchLog, "log", true);
        uploads.queueReport(Uploads::ExamResult, "exam", true);
        QCOMPARE(rows().size(), 2);
        QCOMPARE(rows().at(0).second, expectedBody('\x6e', "log"));
        QCOMPARE(rows().at(1).second, expectedBody('\x6f', "exam"));
        for (QNetworkReply *reply : f.network->findChildren<QNetworkReply *>())   // no report started
            QVERIFY(reply->isFinished() || reply->operation() != QNetworkAccessManager::PostOperation);

        // both go out at the next start, each once
        const int before = f.server.reports().size();
        QSignalSpy sent(&uploads, &Uploads::Finished);
        uploads.resendStored();
        QTRY_COMPARE(sent.count(), 2);
        QVERIFY(rows().isEmpty());
        QCOMPARE(f.server.reports().size(), before + 2);
    }

    // The database refuses writes (a full or read-only disk; here the
    // connection is made read-only): a report is held in memory, the user is
    // told once, a draft keeps its older row, and the held reports are stored
    // with the next write that succeeds. At the end of the run what still
    // cannot be stored goes to the service and is awaited.
    void unstoredReportsAreHeldAndSaid()
    {
        QSqlQuery q;
        Uploads uploads(f.service.get());
        QSignalSpy notStored(&uploads, &Uploads::NotStored);
        QSignalSpy finished(&uploads, &Uploads::Finished);
        const qint64 draft = uploads.storeDraft(0, Uploads::WatchLog, "draft");
        QVERIFY(draft > 0);
        QVERIFY(f.server.addFault("method=POST;refuse=1"));
        QVERIFY(q.exec("PRAGMA query_only = ON"));

        uploads.queueReport(Uploads::WatchLog, "log", false);   // sent, refused
        uploads.queueReport(Uploads::ExamResult, "exam", true);
        QCOMPARE(uploads.storeDraft(draft, Uploads::WatchLog, "draft 2"), draft);
        QCOMPARE(uploads.storeDraft(0, Uploads::WatchLog, "other"), qint64(0));
        QCOMPARE(notStored.count(), 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(uploads.heldCount(), 2);
        QCOMPARE(rows().size(), 1);   // the draft, as it was

        // Room again: the next write stores the held reports first.
        QVERIFY(q.exec("PRAGMA query_only = OFF"));
        QCOMPARE(uploads.storeDraft(draft, Uploads::WatchLog, "draft 3"), draft);
        QCOMPARE(uploads.heldCount(), 0);
        QVERIFY(uploads.storeDraft(0, Uploads::WatchLog, "next") > 0);
        QList<QByteArray> bodies;
        for (const auto &row : rows())
            bodies << row.second;
        QCOMPARE(bodies, (QList<QByteArray>{expectedBody('\x6e', "draft 3"), expectedBody('\x6e', "log"),
                                             expectedBody('\x6f', "exam"), expectedBody('\x6e', "next")}));

        // A later spell of failures is told again; at the end of the run the
        // report that has no row goes out and is awaited.
        QVERIFY(q.exec("PRAGMA query_only = ON"));
        f.server.clearFaults();
        f.server.clearRequests();
        uploads.queueReport(Uploads::WatchLog, "last", true);
        QCOMPARE(notStored.count(), 2);
        QCOMPARE(uploads.settleBeforeExit(), 0);
        QCOMPARE(uploads.heldCount(), 0);
        QCOMPARE(f.posts().size(), 1);
        QCOMPARE(f.posts().at(0).body, expectedBody('\x6e', "last"));
        QVERIFY(q.exec("PRAGMA query_only = OFF"));
    }
};

KV_TEST_MAIN(TestUploads)
#include "tst_uploads.moc"
