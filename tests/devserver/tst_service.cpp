// The local course service's replies: version check, refresh (kind 11),
// exam requests (50), reports (110, 111), images, package files and the
// content folder.
#include "DevClient.h"
#include "DevServer.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// The ids are hex text in URLs and JSON but raw bytes in posted bodies, where the 24 digits of
// kLid or kCid take 12 bytes.
const QString kLid = QStringLiteral("0123456789abcdef01234567");
const QString kCid = QStringLiteral("76543210fedcba9876543210");
const QString kCdn = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kExam = QStringLiteral("eeeeeeeeeeeeeeeeeeeeee01");
const QString kQuery = QStringLiteral("?p=1&v=32&u=4e1b7a90c3d52f86b0e9a7c1");

QByteArray raw(const QString &hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

// Builds a refresh request of 34 bytes: kind 0x0b (11), format byte 1, lid and cid of 12 bytes
// each, then the client's stamp as 8 bytes, highest first.
QByteArray refreshBody(const QString &lid, const QString &cid, qint64 sync)
{
    char stamp[8];
    qToBigEndian<qint64>(sync, stamp);
    // The length is given because the stamp contains zero bytes: for 7 the first seven are zero,
    // and a plain C string would end at once.
    return QByteArray("\x0b\x01") + raw(lid) + raw(cid) + QByteArray(stamp, 8);
}

// A package with one course. The server ties the course to this lid, which a request must name
// together with the cid.
QJsonObject package()
{
    const QJsonObject course{{"_id", kCid}, {"name", "Course"}, {"desc", "<p>d</p>"},
                             {"img", "c.png"}, {"cdn", kCdn}};
    return QJsonObject{{"lid", kLid}, {"info", QJsonObject{{"name", "Publisher"}}},
                       {"user", QJsonObject{{"exams", QJsonArray()}}},
                       {"courses", QJsonArray{course}}};
}

// An online exam of four questions with pass mark 75 and a wait of 30 minutes.
QJsonArray document()
{
    QJsonArray questions;
    for (int i = 0; i < 4; ++i)
        questions.append(QJsonObject{{"_id", QString("aaaaaaaaaaaaaaaaaaaaaa0%1").arg(i)}});
    return QJsonArray{QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", kExam}, {"items", questions},
                                  {"exam", QJsonObject{{"mark", 75}, {"wait", 30}, {"online", 1}}}}};
}

// Exam result payload: exam id, correct count, then (question id, option) pairs.
QByteArray examResult(int correct)
{
    QByteArray p = raw(kExam) + char(correct);
    // The first correct questions get option 0 and the rest option 1: for 2 the options are 0, 0,
    // 1, 1. Each pair is 13 bytes, so the payload is 12 + 1 + 4 * 13 = 65 bytes.
    for (int i = 0; i < 4; ++i)
        p += raw(QString("aaaaaaaaaaaaaaaaaaaaaa0%1").arg(i)) + char(i < correct ? 0 : 1);
    // Kind 0x6f is 111, and the ids stand in the same places as in a refresh.
    return QByteArray("\x6f\x01") + raw(kLid) + raw(kCid) + p;
}
} // namespace

// All tests share one server and one client. init() puts the package and the course data back
// before each run, but not the version, exam waits, kept reports or what exam results changed.
// Tests therefore restore such state themselves, count relative to what was there, or start a
// server of their own.
class TestDevService : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    DevServer server;
    DevClient client;

    QUrl service(const QString &path = "/") const
    {
        // The three-argument arg() fills all markers in one pass, so a percent sign inside an
        // inserted text is not taken for another marker.
        return QUrl(QStringLiteral("http://%1%2%3").arg(server.hostPort(), path, kQuery));
    }
    QJsonObject refresh(qint64 sync)
    {
        const DevClient::Result r = client.post(service(), refreshBody(kLid, kCid, sync));
        // On failure QCOMPARE runs a bare return, which does not compile in a function that
        // returns a value; the lambda gives it a void one. The failure is still recorded, but
        // refresh() goes on and parses whatever body came.
        [&] { QCOMPARE(r.status, 200); }();
        return QJsonDocument::fromJson(r.body).object();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.start(0, &error), qPrintable(error));
    }

    void init()
    {
        QString error;
        QVERIFY2(server.state().addPackage(package(), &error), qPrintable(error));
        // Stamp 7 is the value the refresh tests rely on. Setting it here also undoes the -2 left
        // by refreshStampIsSigned64Bit().
        server.state().setCourseData(kCid, document(), 7);
    }

    void versionCheck()
    {
        QCOMPARE(client.get(service("/player/")).body, QByteArray("30-32"));
        server.state().setVersion("33-40");
        QCOMPARE(client.get(service("/player/")).body, QByteArray("33-40"));
        // The version outlives this test, and init() does not set it, so it is put back by hand.
        server.state().setVersion("30-32");
    }

    // Without the key p the path is the web site's, whose "/player/" is a page.
    void badServiceQueriesAreRefused_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("p missing: site page") << "?v=32&u=4e1b7a90c3d52f86b0e9a7c1" << 200;
        QTest::newRow("p not 1") << "?p=2&v=32&u=4e1b7a90c3d52f86b0e9a7c1" << 400;
        QTest::newRow("v missing") << "?p=1&u=4e1b7a90c3d52f86b0e9a7c1" << 400;
        QTest::newRow("u not a brand") << "?p=1&v=32&u=xyz" << 400;
    }
    void badServiceQueriesAreRefused()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        // Built by hand because service() appends the valid kQuery.
        const QUrl url(QStringLiteral("http://%1/player/%2").arg(server.hostPort(), query));
        const DevClient::Result r = client.get(url);
        QCOMPARE(r.status, status);
        // Needed for the row that expects 200: only the body tells the site's page from the
        // version reply.
        QVERIFY(r.body != "30-32");
    }

    void refreshSendsTheCourseWhenTheStampDiffers()
    {
        // A client stamp of 0 differs from the stored 7, so the whole course comes back along with
        // the new stamp.
        const QJsonObject fresh = refresh(0);
        QCOMPARE(fresh.value("sync").toDouble(), 7.0);
        const QJsonObject crs = fresh.value("crs").toObject();
        QCOMPARE(crs.value("info").toObject().value("cdn").toString(), kCdn);
        QCOMPARE(crs.value("data").toArray(), document());
        QCOMPARE(fresh.value("pub").toObject().value("name").toString(), QString("Publisher"));
        QVERIFY(!fresh.contains("user"));   // nothing learnt about the user yet

        // An empty object is also what refresh() makes of a body that is not JSON, so this
        // compares content, not the exact text sent.
        QCOMPARE(refresh(7), QJsonObject());   // up to date: nothing to send
    }

    void refreshStampIsSigned64Bit()
    {
        // 0xFFFFFFFE is 4294967294, whose low 32 bits equal those of -2. Only a comparison over
        // all 64 bits tells the two apart and sends the course.
        server.state().setCourseData(kCid, document(), -2);
        QVERIFY(!refresh(-2).contains("crs"));
        QVERIFY(refresh(0xFFFFFFFEll).contains("crs"));   // would be -2 in 32 bits
    }

    void badPostsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("empty") << QByteArray() << 400;
        // mid(2) drops the kind and format bytes, so the rest is a valid refresh and only the
        // format byte is wrong.
        QTest::newRow("format byte not 1") << QByteArray("\x0b\x02") + refreshBody(kLid, kCid, 0).mid(2) << 400;
        QTest::newRow("unknown kind") << QByteArray("\x63\x01") << 400;
        // 30 of 34 bytes: both ids are complete, but half of the stamp is missing.
        QTest::newRow("refresh too short") << refreshBody(kLid, kCid, 0).left(30) << 400;
        // kExam has the form of an id but names no course, so the answer is 404, not the 400 of a
        // malformed body. The next row does the same with the lid.
        QTest::newRow("unknown course") << refreshBody(kLid, kExam, 0) << 404;
        QTest::newRow("course of another package") << refreshBody(kExam, kCid, 0) << 404;
        QTest::newRow("report without cid") << QByteArray("\x6e\x01") + raw(kLid) << 400;
        // An exam request is exactly 2 + 12 + 12 = 26 bytes; one more byte is enough for a
        // refusal.
        QTest::newRow("exam request too long") << QByteArray("\x32\x01") + raw(kLid) + raw(kExam) + "x" << 400;
    }
    void badPostsAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QCOMPARE(client.post(service(), body).status, status);
    }

    void examRequestCarriesTheWait()
    {
        const QByteArray body = QByteArray("\x32\x01") + raw(kLid) + raw(kExam);
        // The header is there even when no wait is set, with the value 0.
        QCOMPARE(client.post(service(), body).header("x-wait"), QByteArray("0"));
        server.state().setExamWait(kExam, 1234);
        const DevClient::Result r = client.post(service(), body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("x-wait"), QByteArray("1234"));
        // init() does not clear exam waits, so this one is taken back here.
        server.state().setExamWait(kExam, 0);
    }

    void reportsAreKept()
    {
        // Reports pile up on the shared server, so the test compares with the count before its own
        // post.
        const int before = server.reports().size();
        const QByteArray log = QByteArray("\x00\x01\x00\x03", 4);
        QCOMPARE(client.post(service(), QByteArray("\x6e\x01") + raw(kLid) + raw(kCid) + raw(kExam) + log).status, 200);
        const QList<DevReport> reports = server.reports();
        QCOMPARE(reports.size(), before + 1);
        QCOMPARE(reports.last().kind, 110);
        QCOMPARE(reports.last().lid, raw(kLid));
        QCOMPARE(reports.last().cid, raw(kCid));
        // The kind, the format byte and the two ids are split off; the payload is the remaining 12
        // + 4 = 16 bytes.
        QCOMPARE(reports.last().payload, raw(kExam) + log);
    }

    // A passing result lists the exam in the user record the next refresh
    // sends; a failing one starts the retake wait of the online exam.
    void examResultsUpdateTheUser_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<bool>("passed");
        // 2 of 4 is 50 percent and fails. 3 of 4 is exactly 75, so the pass mark itself counts as
        // passed.
        QTest::newRow("2 of 4 below 75") << 2 << false;
        QTest::newRow("3 of 4 reaches 75") << 3 << true;
    }
    void examResultsUpdateTheUser()
    {
        QFETCH(int, correct);
        QFETCH(bool, passed);
        DevServer fresh;   // no user changes or waits from earlier cases
        QVERIFY(fresh.start());
        QVERIFY(fresh.state().addPackage(package(), nullptr));
        fresh.state().setCourseData(kCid, document(), 7);
        const QUrl url(QStringLiteral("http://%1/%2").arg(fresh.hostPort(), kQuery));
        QCOMPARE(client.post(url, examResult(correct)).status, 200);
        QCOMPARE(fresh.reports().last().kind, 111);

        // The stamp matches the stored 7, so no course data is due. The user part has to come on
        // its own account, after a pass only.
        const QJsonObject reply = QJsonDocument::fromJson(client.post(url, refreshBody(kLid, kCid, 7)).body).object();
        QCOMPARE(reply.contains("user"), passed);
        if (passed)
            QCOMPARE(reply.value("user").toObject().value("exams").toArray(), QJsonArray{kExam});

        // The wait is in seconds: 30 minutes are 1800. A failed exam may show anything above 1740,
        // which leaves up to a minute between the result and this request.
        const int wait = client.post(url, QByteArray("\x32\x01") + raw(kLid) + raw(kExam)).header("x-wait").toInt();
        if (passed)
            QCOMPARE(wait, 0);
        else
            QVERIFY2(wait > 29 * 60 && wait <= 30 * 60, qPrintable(QString::number(wait)));
    }

    void imagesAreServedByName_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<int>("status");
        QTest::newRow("plain") << "/img/c.png" << 200;
        QTest::newRow("percent-encoded space") << "/img/a%20b.png" << 200;
        QTest::newRow("from the folder") << "/img/disk.jpg" << 200;
        QTest::newRow("missing") << "/img/none.png" << 404;
        // Decoded, the name is ../secret.jpg, a file the test does create beside the img folder.
        // The 404 therefore means a refusal, not a missing file; the same goes for sub/x.png in
        // the next row.
        QTest::newRow("leaving the folder") << "/img/..%2Fsecret.jpg" << 404;
        QTest::newRow("sub-folder") << "/img/sub/x.png" << 404;
    }
    void imagesAreServedByName()
    {
        QFETCH(QString, requested);
        QFETCH(int, status);
        QDir().mkpath(dir.filePath("root/img/sub"));
        // Any file will do as content, since only the status is checked for it. From the second
        // row on the target exists and copy() leaves it alone.
        QFile::copy(QFINDTESTDATA("tst_service.cpp"), dir.filePath("root/img/disk.jpg"));
        QFile::copy(QFINDTESTDATA("tst_service.cpp"), dir.filePath("root/secret.jpg"));
        QFile::copy(QFINDTESTDATA("tst_service.cpp"), dir.filePath("root/img/sub/x.png"));
        server.state().setRoot(dir.filePath("root"));
        server.state().putImage("c.png", "PNG!");
        server.state().putImage("a b.png", "spaced");
        // requested may contain %20, which a chain of single arg() calls could take for a place
        // marker; the one-pass form does not. StrictMode makes QUrl take the text as written
        // instead of repairing it.
        const QUrl url(QStringLiteral("http://%1%2%3").arg(server.hostPort(), requested, kQuery), QUrl::StrictMode);
        const DevClient::Result r = client.get(url);
        QCOMPARE(r.status, status);
        if (requested == "/img/a%20b.png")
            QCOMPARE(r.body, QByteArray("spaced"));
    }

    void contentFolderIsLoaded()
    {
        QTemporaryDir root;
        QJsonObject other = package();
        // Another lid than the one in package(), so the check below shows that the value was read
        // from the file.
        other["lid"] = "aaaaaaaaaaaaaaaaaaaaaaaa";
        QFile pkg(root.filePath("demo.kvpkg"));
        QVERIFY(pkg.open(QIODevice::WriteOnly));
        pkg.write(QJsonDocument(other).toJson());
        pkg.close();
        QDir().mkpath(root.filePath("courses"));
        // The file name carries the course id; the JSON inside holds just the stamp and the data.
        QFile doc(root.filePath("courses/" + kCid + ".json"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write(QJsonDocument(QJsonObject{{"sync", 42}, {"data", QJsonArray{1, 2}}}).toJson());
        doc.close();

        DevServer local;
        // The root has to be set before loadRoot(), and the files closed before that, so that
        // their buffered text is on disk.
        local.state().setRoot(root.path());
        QString error;
        QVERIFY2(local.state().loadRoot(&error), qPrintable(error));
        DevState::Course c;
        QVERIFY(local.state().course(kCid, &c));
        QCOMPARE(c.lid, QString("aaaaaaaaaaaaaaaaaaaaaaaa"));
        QCOMPARE(c.sync, qint64(42));
        QCOMPARE(c.data, QJsonArray({1, 2}));

        QVERIFY(local.start());
        DevClient here;
        const DevClient::Result r = here.get(QUrl(QStringLiteral("http://%1/demo.kvpkg").arg(local.hostPort())));
        QCOMPARE(r.status, 200);
        QCOMPARE(QJsonDocument::fromJson(r.body).object().value("lid").toString(), QString("aaaaaaaaaaaaaaaaaaaaaaaa"));
    }

    void badContentFolderIsReported_data()
    {
        QTest::addColumn<QByteArray>("packageText");
        QTest::newRow("not JSON") << QByteArray("{oops");
        QTest::newRow("short lid") << QByteArray("{\"lid\": \"0123\", \"courses\": []}");
        // Both ids are well formed here, which leaves the cdn value as the reason for the refusal.
        QTest::newRow("bad cdn") << QByteArray("{\"lid\": \"0123456789abcdef01234567\", \"courses\": "
                                               "[{\"_id\": \"76543210fedcba9876543210\", \"cdn\": \"xyz\"}]}");
    }
    void badContentFolderIsReported()
    {
        QFETCH(QByteArray, packageText);
        QTemporaryDir root;
        QFile pkg(root.filePath("bad.kvpkg"));
        QVERIFY(pkg.open(QIODevice::WriteOnly));
        pkg.write(packageText);
        pkg.close();
        // Loading needs no running server, so a bare DevState is enough.
        DevState state;
        state.setRoot(root.path());
        QString error;
        QVERIFY(!state.loadRoot(&error));
        // The message has to name the offending file, so that a user with several packages can
        // find it.
        QVERIFY2(error.contains("bad.kvpkg"), qPrintable(error));
    }

    void sitePages()
    {
        // No query is added: without the key p these paths belong to the web site.
        const QString base = QStringLiteral("http://%1").arg(server.hostPort());
        QCOMPARE(client.get(QUrl(base + "/player/help/downloads")).status, 200);
        QCOMPARE(client.get(QUrl(base + "/" + kLid + "/" + kCid)).status, 200);
        // The part after # is not sent over HTTP, so the server sees only the path up to the last
        // slash and must answer that with a page.
        QCOMPARE(client.get(QUrl(base + "/" + kLid + "/" + kCdn + "/#" + kCid)).status, 200);
        QCOMPARE(client.get(QUrl(base + "/nothing/here")).status, 404);
    }
};

KV_TEST_MAIN(TestDevService)
#include "tst_service.moc"
