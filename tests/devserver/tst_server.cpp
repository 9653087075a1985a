// The local course service's transport: HTTP and HTTPS on one port, exact
// byte ranges for the CDN hosts, injected faults and request records.
#include "DevClient.h"
#include "DevServer.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {
// The tests ask for this path with different bytes offsets. initTestCase() stores the pattern
// under the same string in memory, so no file of this name is needed below the root folder.
const QString kPath = QStringLiteral("/0123456789abcdef01234567/0123456789abcdef0123456789abcdef/76543210fedcba9876543210/aabbccddeeff001122334455.lumo");
constexpr int kFileSize = 300000;   // several TCP segments and TLS records

// Test content whose bytes reveal their position, so a reply that starts at the wrong offset does
// not compare equal to the expected slice.
QByteArray pattern(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    // i * 7 alone repeats after 256 bytes, so a shift by 256 would go unnoticed. The i / 251 term
    // breaks that: byte 0 is 0, while byte 256 is (1792 + 1) % 256 = 1.
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) % 256);
    return b;
}
} // namespace

// One server serves the whole class. Tests add a fault rule, send a request with DevClient or a
// raw socket, then compare the reply with a slice of file and the server's record of the request.
// Faults and records are cleared before each run; certificates, content and port stay. dir is
// declared before server and so destroyed after it, which keeps the folder in place until the
// server is gone.
class TestDevServer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    DevServer server;
    // The expected bytes: initTestCase() serves this same array both from memory and from disk,
    // and the tests compare bodies with slices of it.
    QByteArray file = pattern(kFileSize);

    // URL of kPath on CDN host dl<host>, asking for the file from offset to its end. A test picks
    // its own host number so that a host rule hits just the requests it means.
    QUrl media(int host, qint64 offset, bool tls = false) const
    {
        // arg() binds to the literal alone, before the +, so kPath is never searched for place
        // markers.
        return server.cdnUrl(host, kPath + QStringLiteral("?bytes=%1&r=0&f=3&v=32").arg(offset), tls);
    }

private slots:
    // Order matters: certificates are made before they are loaded, and content is in place before
    // the server starts. If a check fails here, Qt Test runs none of the test functions.
    void initTestCase()
    {
        QString error;
        QVERIFY2(DevServer::makeCertificates(dir.filePath("certs"), &error), qPrintable(error));
        QVERIFY2(server.useCertificates(dir.filePath("certs"), &error), qPrintable(error));
        QDir().mkpath(dir.filePath("root/cdn/a/b"));
        QFile disk(dir.filePath("root/cdn/a/b/disk.lumo"));
        QVERIFY(disk.open(QIODevice::WriteOnly));
        disk.write(file);
        // Closing writes out what QFile still buffers; without it a later request could find a
        // shorter file.
        disk.close();
        server.state().setRoot(dir.filePath("root"));
        server.state().putCdnFile(kPath, file);
        // No fixed port is asked for, so tests take it from server.port() or server.hostPort().
        QVERIFY2(server.start(0, &error), qPrintable(error));
    }

    // Qt Test calls this before each test function and each data row. A rule without a host, such
    // as status=580, would otherwise hit every later request, and the checks that expect exactly
    // one record would count old ones.
    void init()
    {
        server.clearFaults();
        server.clearRequests();
    }

    void rangeReturnsExactBytes_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("http from 0") << false << qint64(0);
        QTest::newRow("https from 0") << true << qint64(0);
        QTest::newRow("http middle") << false << qint64(123457);
        QTest::newRow("https middle") << true << qint64(123457);
        // Offset 299999 leaves one byte. The next two rows, 300000 and 300010, leave none and
        // still expect status 200 with an empty body.
        QTest::newRow("last byte") << false << qint64(kFileSize - 1);
        QTest::newRow("at the end") << false << qint64(kFileSize);
        QTest::newRow("past the end") << true << qint64(kFileSize + 10);
    }
    void rangeReturnsExactBytes()
    {
        QFETCH(bool, tls);
        QFETCH(qint64, offset);
        DevClient client(server.clientConfiguration());
        const DevClient::Result r = client.get(media(7, offset, tls));
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.status, 200);
        // The offset is clamped before it is narrowed to int: 300010 becomes 300000, and mid()
        // from there is empty.
        QCOMPARE(r.body, file.mid(int(qMin<qint64>(offset, kFileSize))));
        const QList<DevRequest> seen = server.requests();
        // This check must stay ahead of the at(0) calls, which need a non-empty list.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).tls, tls);
        QCOMPARE(seen.at(0).cdnHost(), 7);
        QCOMPARE(seen.at(0).query.queryItemValue("bytes").toLongLong(), offset);
    }

    // A CDN path maps to a file below root/cdn, so /a/b/disk.lumo is the one written by
    // initTestCase().
    void filesComeFromTheContentFolder()
    {
        DevClient client;
        const DevClient::Result r = client.get(server.cdnUrl(0, "/a/b/disk.lumo?bytes=4000"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, file.mid(4000));
        QVERIFY(server.addFault("path=/a/b/disk.lumo;cut=100000"));
        // The cut counts from the requested offset, not from the start of the file: bytes 10 to
        // 100009 arrive.
        QCOMPARE(client.get(server.cdnUrl(1, "/a/b/disk.lumo?bytes=10")).body, file.mid(10, 100000));
    }

    // Offsets and sizes are 64-bit: a sparse file just past 2 GiB is served
    // from an offset beyond 32 bits.
    void filesPastTwoGibibytes()
    {
        // The cast comes first because 1 << 31 does not fit a 32-bit int. The requested offset is
        // 2147487744 - 1000 = 2147486744, above the largest signed 32-bit value, 2147483647.
        const qint64 big = (qint64(1) << 31) + 4096;
        QFile sparse(dir.filePath("root/cdn/a/b/big.lumo"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // resize() sets the length without writing the gap, so only the last 1000 bytes carry
        // data. Where that fails the test is skipped, not failed.
        if (!sparse.resize(big) || !sparse.seek(big - 1000))
            KV_SKIP("no sparse files on this file system");
        QVERIFY(sparse.write(file.left(1000)) == 1000);
        sparse.close();
        DevClient client;
        const DevClient::Result r = client.get(server.cdnUrl(0, QStringLiteral("/a/b/big.lumo?bytes=%1").arg(big - 1000)));
        // Removed before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the big file in the shared folder.
        sparse.remove();
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, file.left(1000));
    }

    void cdnRefusals_data()
    {
        QTest::addColumn<QString>("pathAndQuery");
        QTest::addColumn<int>("status");
        QTest::newRow("missing file") << QString("/a/b/none.lumo?bytes=0") << 404;
        // The path climbs to root and comes back into cdn, where disk.lumo does exist. Resolved on
        // disk it would name a real file, yet the expected answer is 404.
        QTest::newRow("path leaving the folder") << QString("/a/../../cdn/a/b/disk.lumo") << 404;
        // kPath itself exists, so the 400 in this row and the next comes from the offset alone.
        QTest::newRow("negative offset") << QString(kPath + "?bytes=-5") << 400;
        QTest::newRow("offset not a number") << QString(kPath + "?bytes=x") << 400;
    }
    void cdnRefusals()
    {
        QFETCH(QString, pathAndQuery);
        QFETCH(int, status);
        DevClient client;
        QCOMPARE(client.get(server.cdnUrl(1, pathAndQuery)).status, status);
    }

    // Without the throwaway CA the certificate is not trusted; with it, it is,
    // for every dl<N> name the certificate lists.
    void tlsNeedsTheCa()
    {
        // Without clientConfiguration() this client does not know the CA, so the handshake itself
        // has to fail.
        DevClient untrusting;
        QCOMPARE(untrusting.get(media(19, 0, true)).error, QNetworkReply::SslHandshakeFailedError);
        DevClient trusting(server.clientConfiguration());
        QCOMPARE(trusting.get(media(19, kFileSize - 3, true)).body, file.right(3));
        // The plain host name must be covered by the certificate too. A 404 is an HTTP status, so
        // getting one shows that the handshake went through.
        QCOMPARE(trusting.get(QUrl(QStringLiteral("https://%1/a.kvpkg").arg(server.hostPort()))).status, 404);
    }

    void hostsIniPointsAtTheServer()
    {
        const QString path = dir.filePath("hosts.ini");
        QVERIFY(server.writeHostsIni(path));
        QSettings ini(path, QSettings::IniFormat);
        const QString here = QStringLiteral("localhost:%1").arg(server.port());
        QCOMPARE(ini.value("hosts/service").toString(), here);
        QCOMPARE(ini.value("hosts/cdn").toString(), here);
        QCOMPARE(ini.value("hosts/site").toString(), here);
        // value(0) yields a null certificate when the file holds none, so a wrong path ends as a
        // failed comparison instead of an index out of range.
        QCOMPARE(QSslCertificate::fromPath(ini.value("tls/ca").toString()).value(0), server.caCertificate());
    }

    // The error column pins what Qt's network layer makes of each status, as
    // the player's fetchers see it: a 3xx arrives without an error.
    void faultStatuses_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("host");
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        // Host patterns come in several forms below: a full name, dl4.* and dl* with a wildcard
        // tail, and dl1?.localhost, where ? stands for one character and so matches dl13.
        QTest::newRow("redirect naming server 2") << "host=dl4.localhost;status=302" << 4 << 302 << QNetworkReply::NoError;
        QTest::newRow("redirect naming server 3") << "host=dl4.*;status=303" << 4 << 303 << QNetworkReply::NoError;
        QTest::newRow("bad request") << "host=dl4.*;status=400" << 4 << 400 << QNetworkReply::ProtocolInvalidOperationError;
        QTest::newRow("not found by path") << "path=*.lumo;status=404" << 9 << 404 << QNetworkReply::ContentNotFoundError;
        QTest::newRow("restart from zero") << "host=dl*;status=500" << 2 << 500 << QNetworkReply::InternalServerError;
        QTest::newRow("every server gone") << "status=580" << 0 << 580 << QNetworkReply::UnknownServerError;
        QTest::newRow("581") << "host=dl1?.localhost;status=581" << 13 << 581 << QNetworkReply::UnknownServerError;
        QTest::newRow("582") << "method=GET;status=582" << 3 << 582 << QNetworkReply::UnknownServerError;
    }
    void faultStatuses()
    {
        QFETCH(QString, rule);
        QFETCH(int, host);
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QString why;
        QVERIFY2(server.addFault(rule, &why), qPrintable(why));
        DevClient client;
        const DevClient::Result r = client.get(media(host, 0));
        QCOMPARE(r.status, status);
        QCOMPARE(r.error, error);
        QVERIFY(r.body.size() < 100);   // a fault replaces the file
        // One record means that the client did not repeat the request after the error status.
        QCOMPARE(server.requests().size(), 1);
    }

    void faultsMatchOnlyTheirHost()
    {
        // The rule must match the whole host name: dl14 also has a 4 before the dot and must still
        // get 200. The last request goes to dl4 itself, which shows that the rule was active while
        // the other two passed.
        QVERIFY(server.addFault("host=dl4.localhost;status=500"));
        DevClient client;
        QCOMPARE(client.get(media(5, 0)).status, 200);
        QCOMPARE(client.get(media(14, 0)).status, 200);
        QCOMPARE(client.get(media(4, 0)).status, 500);
    }

    void faultSkipAndTimes()
    {
        // Trace over five requests: the first is skipped, the second and third get 500, then the
        // rule is used up and the last two are served normally.
        QVERIFY(server.addFault("host=dl2.*;skip=1;times=2;status=500"));
        DevClient client;
        QList<int> statuses;
        for (int i = 0; i < 5; ++i)
            statuses << client.get(media(2, 0)).status;
        QCOMPARE(statuses, QList<int>({200, 500, 500, 200, 200}));
    }

    void faultCutsTheBody_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("http") << false << qint64(0);
        QTest::newRow("https at an offset") << true << qint64(1000);
    }
    void faultCutsTheBody()
    {
        QFETCH(bool, tls);
        QFETCH(qint64, offset);
        // The cut limits the bytes sent, counted from the requested offset: with offset 1000 the
        // client gets bytes 1000 to 70999.
        QVERIFY(server.addFault("host=dl6.*;cut=70000"));
        DevClient client(server.clientConfiguration());
        const DevClient::Result r = client.get(media(6, offset, tls));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, file.mid(int(offset), 70000));
        // Qt 5.15 reports the cut as RemoteHostClosedError, but over plain HTTP
        // now and then as a clean end: clients must count the bytes themselves.
        QVERIFY2(r.error == QNetworkReply::RemoteHostClosedError || (!tls && r.error == QNetworkReply::NoError),
                 qPrintable(QString::number(r.error)));
        // The header still announces the uncut length, 299000 for offset 1000, while 70000 bytes
        // arrive. That difference is what lets a client notice the cut.
        QCOMPARE(r.header("content-length").toInt(), kFileSize - int(offset));
    }

    // Broken CDN replies: a body from another byte than the one asked for,
    // the whole file as a plain 200, filler after the file.
    void faultsMoveOrPadTheBody_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("range");
        const QByteArray filler(500, 'x');
        // The test asks for byte 1000 in every row. Here the reply starts at 100 instead and says
        // so through status 206 and its content-range.
        QTest::newRow("from an earlier byte") << "host=dl5.*;from=100" << kPath << 206 << file.mid(100)
                                              << QByteArray("bytes 100-299999/300000");
        QTest::newRow("from a later byte") << "host=dl5.*;from=2000" << kPath << 206 << file.mid(2000)
                                           << QByteArray("bytes 2000-299999/300000");
        QTest::newRow("whole file") << "host=dl5.*;whole" << kPath << 200 << file << QByteArray();
        // No range is announced here. The content-length includes the filler: 299000 bytes of file
        // and 500 of filler make 299500.
        QTest::newRow("filler") << "host=dl5.*;extra=500" << kPath << 200 << file.mid(1000) + filler
                                << QByteArray();
        QTest::newRow("filler after a file on disk") << "host=dl5.*;extra=500" << "/a/b/disk.lumo" << 200
                                                     << file.mid(1000) + filler << QByteArray();
    }
    void faultsMoveOrPadTheBody()
    {
        QFETCH(QString, rule);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, range);
        QVERIFY(server.addFault(rule));
        DevClient client;
        const DevClient::Result r = client.get(server.cdnUrl(5, path + "?bytes=1000"));
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.status, status);
        // Sizes are compared first, so that a body of the wrong length fails with both numbers in
        // the message.
        QCOMPARE(r.body.size(), body.size());
        QVERIFY(r.body == body);
        // Rows with an empty range expect no content-range value.
        QCOMPARE(r.header("content-range"), range);
        QCOMPARE(r.header("content-length").toInt(), body.size());
    }

    // Filler without end: no length, and bytes keep coming after the file.
    void faultSendsFillerWithoutEnd()
    {
        QVERIFY(server.addFault("host=dl5.*;extra=-1"));
        // This reply has no end to wait for, so the test reads from a raw socket and stops by
        // itself once it has enough.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(DevClient::kWaitMs));
        // The socket connects to the loopback address; it is the Host header that makes the dl5
        // rule match.
        socket.write("GET " + kPath.toLatin1() + "?bytes=1000 HTTP/1.1\r\nHost: dl5.localhost\r\n\r\n");
        QByteArray got;
        const int wanted = kFileSize + 200000;   // well past the head and the file
        // waitForReadyRead() runs no event loop, so the server has to answer from outside this
        // thread's loop. The loop also ends on a timeout or a closed connection, which the size
        // check after it turns into a failure.
        while (got.size() < wanted && socket.waitForReadyRead(DevClient::kWaitMs))
            got += socket.readAll();
        QVERIFY2(got.size() >= wanted, qPrintable(QString::number(got.size())));
        const int headEnd = got.indexOf("\r\n\r\n") + 4;
        // HTTP header names ignore case, so the head is lowered before the search.
        const QByteArray head = got.left(headEnd).toLower();
        QVERIFY(!head.contains("content-length"));
        QVERIFY(head.contains("connection: close"));
        // The file part is 299000 bytes long, and the filler has to begin directly after it.
        QVERIFY(got.mid(headEnd, kFileSize - 1000) == file.mid(1000));
        QCOMPARE(got.mid(headEnd + kFileSize - 1000, 100000), QByteArray(100000, 'x'));
    }

    void faultThrottlesTheBody()
    {
        QVERIFY(server.addFault("host=dl8.*;rate=100000"));   // 5000 bytes per 50 ms slice
        DevClient client;
        QElapsedTimer clock;
        clock.start();
        const DevClient::Result r = client.get(media(8, kFileSize - 20000));
        // 20000 bytes make four slices with three gaps: 150 ms nominally, 142.5 ms with timers 5%
        // early, hence the bound of 140.
        const qint64 took = clock.elapsed();
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.body, file.right(20000));
        // 20000 bytes at 100000 a second: the first slice goes at once, the
        // other three a tick of 50 ms apart (a coarse timer may fire 5% early).
        // A loaded machine only adds to it; unthrottled it takes a few ms.
        QVERIFY2(took >= 140, qPrintable(QString("%1 ms").arg(took)));
    }

    void faultThrottledAndCut()
    {
        // With slices of 5000 bytes the cut at 12000 falls inside the third one, so the limit has
        // to hold within a slice too.
        QVERIFY(server.addFault("host=dl8.*;rate=100000;cut=12000"));
        DevClient client;
        const DevClient::Result r = client.get(media(8, 0));
        QCOMPARE(r.body, file.left(12000));
        QVERIFY(r.error == QNetworkReply::RemoteHostClosedError || r.error == QNetworkReply::NoError);
    }

    void faultRefusesTheConnection()
    {
        QVERIFY(server.addFault("host=dl10.*;refuse=1"));
        DevClient client;
        const DevClient::Result r = client.get(media(10, 0));
        QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
        // Status 0 stands for no HTTP reply at all, unlike a fault that answers with an error
        // status.
        QCOMPARE(r.status, 0);
        QCOMPARE(r.body, QByteArray());
        // The request was read, then dropped; Qt sends a GET once more when a
        // connection closes before any reply, so there may be two.
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(server.requests().size() <= 2);
    }

    void faultDelaysTheReply()
    {
        // The delay is longer than both client limits, 300 and 3000 ms, so a rule still active for
        // the second request would fail the test as well.
        QVERIFY(server.addFault("host=dl11.*;delay=5000;times=1"));
        DevClient client;
        // The client gives up before the delayed reply starts...
        QCOMPARE(client.get(media(11, 0), 300).error, QNetworkReply::OperationCanceledError);
        // ...and the fault is used up: the next request is served at once.
        QCOMPARE(client.get(media(11, kFileSize - 1), 3000).body, file.right(1));
    }

    void badFaultSpecsAreRefused_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("unknown key") << "host=dl1.*;colour=red";
        QTest::newRow("bad number") << "status=abc";
        // 42 is a valid number but not a valid status, so the value is checked beyond its syntax.
        QTest::newRow("not a status") << "status=42";
        QTest::newRow("start not a number") << "from=first";
    }
    void badFaultSpecsAreRefused()
    {
        QFETCH(QString, rule);
        QString error;
        QVERIFY(!server.addFault(rule, &error));
        QVERIFY(!error.isEmpty());
    }

    void recordsCarryTheRequest()
    {
        DevClient client(server.clientConfiguration());
        // The last part needs its explicit length: it starts with a zero byte, and without the 4
        // it would be taken as an empty string. The body is 2 + 24 + 4 = 30 bytes.
        const QByteArray body("\x6e\x01" + QByteArray(24, '\x07') + QByteArray("\x00\x01\x00\x02", 4));
        const QUrl url(QStringLiteral("https://%1/?p=1&v=32&u=4e1b7a90c3d52f86b0e9a7c1").arg(server.hostPort()));
        // The spy has to exist before the request is sent, or the signal could be missed.
        QSignalSpy spy(&server, &DevServer::requestReceived);
        QCOMPARE(client.post(url, body).status, 200);
        // Waits for the signal to be counted instead of requiring it at the moment post() returns.
        QTRY_COMPARE(spy.count(), 1);
        const DevRequest r = server.requests().value(0);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.host, QString("localhost"));
        QCOMPARE(r.hostPort, int(server.port()));
        QCOMPARE(r.path, QString("/"));
        QCOMPARE(r.query.queryItemValue("u"), QString("4e1b7a90c3d52f86b0e9a7c1"));
        QCOMPARE(r.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(r.body, body);
        QVERIFY(r.tls);
        QCOMPARE(spy.at(0).at(0).value<DevRequest>().body, body);
    }

    // Offsets run from 299990 down to 299986, giving bodies of 10 to 14 bytes. As each reply
    // differs in length, one left over from the previous request would not match.
    void keepAliveServesSeveralRequestsPerConnection()
    {
        DevClient client;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(client.get(media(3, kFileSize - 10 - i)).body, file.right(10 + i));
        QCOMPARE(server.requests().size(), 5);
    }

    void silentConnectionsAreClosed()
    {
        server.state().setIdleTimeout(200);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
        // init() does not touch the idle timeout, so the test puts a long one back for whatever
        // runs next on the shared server.
        server.state().setIdleTimeout(10000);
    }
};

KV_TEST_MAIN(TestDevServer)
#include "tst_server.moc"
