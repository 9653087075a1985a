// The streaming fetch against the local CDN: the request address and query,
// the host order, the answers that drop servers, restart or end the fetch,
// the retry pause and its message, the clean early end, the complete file,
// 64-bit offsets, byte-exact files after injected faults, replies that do not
// fit the request, and a run that never outlives its item.

#include "media/Downloader.h"
#include "media/EX.h"
#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include "support/LocalService.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
const QString LID = "0123456789abcdef01234567";
const QString SEG = "0123456789abcdef0123456789abcdef";
const QString CID = "76543210fedcba9876543210";
// Each test fetches a file of its own name (this and a number): requests of
// an earlier test's aborted run that land late are told apart by their path.
const QString NAME_STEM = "aabbccddeeff0011223344";
// Served file: several reads of the network layer, small enough to be quick.
constexpr int FILE_SIZE = 400000;
// The fetch is given this long to finish a run against the loopback server.
constexpr int FETCH_TIMEOUT_MS = 20000;

QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + i / 509) % 251);
    return b;
}

QString cdnPath(const QString &name)
{
    return "/" + LID + "/" + SEG + "/" + CID + "/" + name + ".lumo";
}
} // namespace

class TestFetch : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    LocalService server;
    QByteArray served = pattern(FILE_SIZE);
    QFile file;
    Downloader *fetch = nullptr;
    int runs = 0;
    QString name;   // this test's file

    QString cdnPath() const { return ::cdnPath(name); }

    // Opens the media file (this test's unless named) with the given bytes already held.
    void hold(const QByteArray &bytes, const QString &other = QString())
    {
        file.close();
        file.setFileName(dir.filePath((other.isEmpty() ? name : other) + ".lumo"));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    QByteArray fileBytes()
    {
        QMutexLocker lock(&fetch->fileLock);
        file.seek(0);
        return file.readAll();
    }

    // The CDN requests for this test's file (or the one named), in arrival order.
    QList<DevRequest> cdnRequests(const QString &other = QString()) const
    {
        return server.cdnRequests(::cdnPath(other.isEmpty() ? name : other));
    }

    // A fault for this test's file only.
    void fault(const QString &text)
    {
        QString error;
        QVERIFY2(server.addFault(text + ";path=" + cdnPath(), &error), qPrintable(error));
    }

    // Waits until the run ended: the file is complete or an error ended it.
    bool finished(qint64 size)
    {
        return QTest::qWaitFor([&] { return fetch->Offset() >= size || fetch->ErrorCode() != 0; },
                               FETCH_TIMEOUT_MS);
    }

    // Returns once the fetch thread has handled everything queued before,
    // a retry pause under way included.
    void fetchThreadIdle()
    {
        QMetaObject::invokeMethod(fetch, [] {}, Qt::BlockingQueuedConnection);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QString error;
        QVERIFY2(server.begin(&error), qPrintable(error));
        fetch = new Downloader(nullptr, &file);
        fetch->moveToThread(fetch);
        fetch->start();
        QMetaObject::invokeMethod(fetch, &Downloader::CreateManager, Qt::QueuedConnection);
        fetch->SetPathPrefix("." + Hosts::cdn() + "/" + LID + "/" + SEG + "/" + CID + "/");
    }

    void cleanupTestCase()
    {
        fetch->Abort();
        fetch->quit();
        fetch->wait();
        delete fetch;
    }

    void init()
    {
        name = NAME_STEM + QString("%1").arg(++runs, 2, 16, QChar('0'));
        server.clearFaults();
        server.state().putCdnFile(cdnPath(), served);
    }

    // Requests already on the wire when a run is aborted still reach the
    // server, later: they ask for that test's file, which no later test counts.
    void cleanup() { fetch->Abort(); }

    void partialFileResumesAtItsLength()
    {
        hold(served.left(1000));
        QVERIFY(fetch->Start(name, FILE_SIZE, 1));
        QVERIFY(fetch->DataReady());
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 0);
        const QList<DevRequest> requests = cdnRequests();
        QCOMPARE(requests.size(), 1);
        const DevRequest &first = requests.first();
        QCOMPARE(first.path, cdnPath());
        QCOMPARE(first.query.toString(), QString("bytes=1000&r=0&f=3&v=32"));
        QVERIFY(first.host == "dl0.localhost" || first.host == "dl1.localhost");
        QCOMPARE(fileBytes(), served);
    }

    void completeFileMakesNoRequest()
    {
        hold(served);
        QVERIFY(fetch->Start(name, FILE_SIZE, 1));
        fetchThreadIdle();   // a request would have been sent by now
        QCOMPARE(fetch->RequestCount(), 0);
        QVERIFY(cdnRequests().isEmpty());
    }

    void emptyFileMakesTheDecoderWait()
    {
        hold({});
        QVERIFY(!fetch->Start(name, FILE_SIZE, 1));
        QTRY_VERIFY_WITH_TIMEOUT(fetch->DataReady(), FETCH_TIMEOUT_MS);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fileBytes(), served);
    }

    // Every request is refused (404) so that the run walks through the hosts.
    void hostOrder_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QList<QStringList>>("orders");
        QTest::newRow("mask 0: server 0") << 0 << QList<QStringList>{{"dl0", "dl1", "dl0", "dl1"}};
        QTest::newRow("server 3 alone") << (1 << 3) << QList<QStringList>{{"dl6", "dl7", "dl6", "dl7"}};
        QTest::newRow("servers 3 and 5")
            << ((1 << 3) | (1 << 5))
            << QList<QStringList>{{"dl6", "dl10", "dl7", "dl11"}, {"dl10", "dl6", "dl11", "dl7"}};
    }
    void hostOrder()
    {
        QFETCH(int, mask);
        QFETCH(QList<QStringList>, orders);
        fault("host=dl*;status=404");
        hold(served.left(10));
        fetch->Start(name, FILE_SIZE, mask);
        QTRY_VERIFY_WITH_TIMEOUT(cdnRequests().size() >= 4, FETCH_TIMEOUT_MS);
        fetch->Abort();
        QStringList hosts;
        for (const DevRequest &r : cdnRequests().mid(0, 4)) {
            hosts << r.host.section('.', 0, 0);
            QCOMPARE(r.query.queryItemValue("r").toInt(), hosts.size() - 1);
        }
        QVERIFY2(orders.contains(hosts), qPrintable(hosts.join(' ')));
    }

    void redirectsFromEveryServerEndIn580()
    {
        fault("host=dl*;status=302");
        hold(served.left(10));
        fetch->Start(name, FILE_SIZE, (1 << 2) | (1 << 4) | (1 << 7));
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 580);
        QCOMPARE(cdnRequests().size(), 3);   // each server asked once, then dropped
    }

    void status500RestartsFromByteZero()
    {
        fault("host=dl*;status=500;times=1");
        hold(served.left(5000));
        fetch->Start(name, FILE_SIZE, 1);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 0);
        const QList<DevRequest> requests = cdnRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].query.queryItemValue("bytes"), QString("5000"));
        QCOMPARE(requests[1].query.queryItemValue("bytes"), QString("0"));
        QCOMPARE(requests[1].query.queryItemValue("r"), QString("1"));
        QCOMPARE(fileBytes(), served);
    }

    void statusAbove500EndsWithIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("580") << 580;
        QTest::newRow("581") << 581;
        QTest::newRow("503") << 503;
    }
    void statusAbove500EndsWithIt()
    {
        QFETCH(int, status);
        fault(QString("host=dl*;status=%1").arg(status));
        hold(served.left(10));
        fetch->Start(name, FILE_SIZE, 1);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), status);
        fetchThreadIdle();   // the run is over: nothing more is sent
        QCOMPARE(fetch->RequestCount(), 1);
        QCOMPARE(cdnRequests().size(), 1);
        QCOMPARE(fileBytes(), served.left(10));
    }

    // One server: a pass is two requests. The pause grows every two passes;
    // from the eleventh pass on it exceeds 10 steps and the message shows.
    void retriesGrowAndShowAMessage()
    {
        fault("host=dl*;status=404");
        hold(served.left(10));
        fetch->Start(name, FILE_SIZE, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!fetch->Message().isEmpty(), FETCH_TIMEOUT_MS);
        const QList<DevRequest> requests = cdnRequests();
        QVERIFY2(requests.size() >= 10, qPrintable(QString::number(requests.size())));
        QCOMPARE(fetch->Message(), QString("Error %1 while downloading from http://dl%2")
                                       .arg(int(QNetworkReply::ContentNotFoundError))
                                       .arg(requests[9].cdnHost()));
        // requests 8 and 9 are 10 steps of 50 ms apart (5 passes done)
        QVERIFY(requests[9].receivedMs - requests[8].receivedMs >= 450);
        QCOMPARE(fetch->ErrorCode(), 0);
    }

    // A reply that ends cleanly before the file is complete: the fetch goes on
    // from the new offset instead of stalling.
    void cleanEarlyEndContinues()
    {
        server.state().putCdnFile(cdnPath(), served.left(FILE_SIZE / 2));
        hold({});
        fetch->Start(name, FILE_SIZE, 1);
        QTRY_COMPARE_WITH_TIMEOUT(fetch->Offset(), qint64(FILE_SIZE / 2), FETCH_TIMEOUT_MS);
        server.state().putCdnFile(cdnPath(), served);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 0);
        QCOMPARE(fileBytes(), served);
        QCOMPARE(cdnRequests().last().query.queryItemValue("bytes"), QString::number(FILE_SIZE / 2));
    }

    void offsetsBeyond2GiB()
    {
        const qint64 held = 5LL * 512 * 1024 * 1024;   // 2.5 GiB, sparse
        hold({});
        {
            QMutexLocker lock(&fetch->fileLock);
            if (!file.resize(held))
                KV_SKIP("the temporary folder cannot hold a sparse 2.5 GiB file");
        }
        QVERIFY(fetch->Start(name, held + FILE_SIZE, 1));
        QCOMPARE(fetch->Offset(), held);
        QTRY_VERIFY_WITH_TIMEOUT(!cdnRequests().isEmpty(), FETCH_TIMEOUT_MS);
        QCOMPARE(cdnRequests().first().query.queryItemValue("bytes"), QString::number(held));
        fetch->Abort();
        QCOMPARE(file.size(), held);
        file.resize(0);
    }

    void notEnoughSpaceFailsBeforeAnyRequest()
    {
        hold({});
        const qint64 huge = 1LL << 60;
        try {
            fetch->Start(name, huge, 1);
            QFAIL("no EX 14");
        } catch (const EX &ex) {
            QCOMPARE(ex.code, 14);
            QVERIFY(ex.value > 0);
            QVERIFY(ex.message.endsWith(QChar(0x200E)));
        }
        fetchThreadIdle();
        QCOMPARE(fetch->RequestCount(), 0);
        const QList<DevRequest> requests = cdnRequests();
        QVERIFY2(requests.isEmpty(), qPrintable(requests.value(0).query.toString()));
    }

    // Cuts, a 500 and a throttled body: the file ends byte for byte the served one.
    void byteExactAfterFaults()
    {
        fault("host=dl*;cut=70000;times=2");
        fault("host=dl*;skip=1;status=500;times=1");
        fault("host=dl*;rate=400000;cut=150000;times=1");
        hold(served.left(1234));
        fetch->Start(name, FILE_SIZE, (1 << 1) | (1 << 6));
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 0);
        QCOMPARE(fetch->Offset(), qint64(FILE_SIZE));
        QVERIFY(fileBytes() == served);
        QVERIFY(cdnRequests().size() >= 4);
    }

    // Item A waits in its retry pause when the user opens item B, whose file
    // is complete: A's run never wakes to write A's bytes into B's file.
    void itemSwitchDuringRetryPause()
    {
        fault("host=dl*;status=404");
        hold(served.left(1000));
        fetch->Start(name, FILE_SIZE, 1);
        QTRY_VERIFY_WITH_TIMEOUT(cdnRequests().size() >= 3, FETCH_TIMEOUT_MS);
        fetch->Abort();
        server.clearFaults();   // A's bytes would now come
        const QByteArray other = pattern(3000).toBase64().left(3000);
        hold(other, "other");
        QVERIFY(fetch->Start("other", other.size(), 1));
        // The abort of A's reply and any end of its pause are handled by now:
        // nothing of A's run runs after this point.
        fetchThreadIdle();
        QCOMPARE(fetch->RequestCount(), 0);
        QVERIFY(cdnRequests("other").isEmpty());
        QCOMPARE(fileBytes(), other);
    }

    // Replies that do not start at the offset asked for are not data: a
    // passing one is retried, lasting ones end the run with the file intact.
    void repliesElsewhereAreNotData_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("failure");
        QTest::newRow("206 from byte 0, once") << "host=dl*;from=0;times=1" << 0;
        QTest::newRow("206 from a later byte, once") << "host=dl*;from=3000;times=1" << 0;
        QTest::newRow("whole file as 200, once") << "host=dl*;whole;times=1" << 0;
        QTest::newRow("206 from byte 0, always") << "host=dl*;from=0" << int(Downloader::BadReplies);
        QTest::newRow("whole file as 200, always") << "host=dl*;whole" << int(Downloader::BadReplies);
    }
    void repliesElsewhereAreNotData()
    {
        QFETCH(QString, rule);
        QFETCH(int, failure);
        fault(rule);
        hold(served.left(1000));
        fetch->Start(name, FILE_SIZE, 1);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), failure);
        QCOMPARE(fileBytes(), failure ? served.left(1000) : served);
        if (failure) {
            QVERIFY(!fetch->Message().isEmpty());
            QVERIFY2(cdnRequests().size() < 10, qPrintable(QString::number(cdnRequests().size())));
        }
    }

    // Bytes beyond the item's size are never written, whether the reply
    // announces them or sends them without end.
    void oversizeRepliesStopAtTheSize_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("announced filler") << "host=dl*;extra=100000";
        QTest::newRow("filler without end") << "host=dl*;extra=-1";
        QTest::newRow("chunks without end") << "host=dl*;chunked";
        QTest::newRow("announcing 2 GiB") << "host=dl*;length=2147483648";
    }
    void oversizeRepliesStopAtTheSize()
    {
        QFETCH(QString, rule);
        fault(rule);
        hold(served.left(1000));
        fetch->Start(name, FILE_SIZE, 1);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 0);
        fetchThreadIdle();
        QCOMPARE(fileBytes().size(), served.size());
        QVERIFY(fileBytes() == served);
        // One request of the fetch's own. Qt sends a request again by itself
        // when the kept-alive connection it chose turns out closed (the server
        // ended the previous row's endless reply): the server then sees the
        // same request twice, with the same request number.
        QStringList numbers;
        for (const DevRequest &r : cdnRequests())
            numbers << r.query.queryItemValue("r");
        numbers.removeDuplicates();
        QVERIFY2(numbers.size() == 1, qPrintable(numbers.join(", ")));
    }

    // A server that answers 500 forever: restarts wait for the growing pause,
    // a few in a row end the run with 500, and the bytes held stay.
    void status500ForeverEndsTheRunAndKeepsTheFile()
    {
        fault("host=dl*;status=500");
        hold(served.left(5000));
        fetch->Start(name, FILE_SIZE, 1);
        QVERIFY(finished(FILE_SIZE));
        QCOMPARE(fetch->ErrorCode(), 500);
        QVERIFY(!fetch->Message().isEmpty());
        fetchThreadIdle();   // the run is over; each request's 500 came after it arrived
        const QList<DevRequest> requests = cdnRequests();
        QCOMPARE(requests.size(), fetch->RequestCount());
        QVERIFY2(requests.size() >= 3 && requests.size() < 10, qPrintable(QString::number(requests.size())));
        for (int i = 1; i < requests.size(); ++i)
            QVERIFY(requests[i].receivedMs - requests[i - 1].receivedMs >= 90);
        QCOMPARE(requests.last().query.queryItemValue("bytes"), QString("0"));
        QCOMPARE(fileBytes(), served.left(5000));
    }

    // The course says the file is larger than the one the server holds: after
    // a few empty replies at the same offset the run ends with 582.
    void servedFileShorterThanTheSize()
    {
        server.state().putCdnFile(cdnPath(), served.left(FILE_SIZE / 2));
        hold(served.left(1000));
        fetch->Start(name, FILE_SIZE, 1);
        const bool done = finished(FILE_SIZE);
        server.state().putCdnFile(cdnPath(), served);
        QVERIFY(done);
        QCOMPARE(fetch->ErrorCode(), int(Downloader::FileShort));
        QCOMPARE(fileBytes(), served.left(FILE_SIZE / 2));
        const QList<DevRequest> requests = cdnRequests();
        QVERIFY2(requests.size() < 10, qPrintable(QString::number(requests.size())));
        QCOMPARE(requests.last().query.queryItemValue("bytes"), QString::number(FILE_SIZE / 2));
    }
};

KV_TEST_MAIN(TestFetch)
#include "tst_fetch.moc"
