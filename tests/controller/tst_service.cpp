// The course-service client against the local course service over HTTPS:
// opening with the data refresh, failures, offline opening, images, the
// version check, exam requests and the size caps of every reply.
#include "controller/ReplyCap.h"
#include "library/ServiceFixture.h"
#include "shell/Hosts.h"
#include "shell/SafeImage.h"

#include <QSqlQuery>
#include <QTimer>
#include <QtEndian>

// Each test drives the client in f.service against the local server in f.server and then checks
// both ends: the requests the server recorded, and what the client reported to f.events and wrote
// to the course rows and folders. f.open() returning true says that the opening came to an end,
// not that it succeeded, so the tests look at shown, errors and isOpen() afterwards. The counters
// in f.events add up over several openings within one test. init() resets the shared fixture
// before each test, so no test may count on what another one left.
class TestService : public QObject
{
    Q_OBJECT
    ServiceFixture f;

    // A document with image names at every depth the client has to search: on an entry itself, in
    // its "imgs" list, and two "items" levels down. Names with path parts are mixed in, and the
    // last element is a string, which must be passed over without ending the search.
    static QJsonArray document()
    {
        // The names to be fetched are seg.png, "a b.png", i1.png, deep.png, deep2.png and
        // cover..v2.png. The last one shows that two dots inside a name are allowed, while "..",
        // "../x.png", "sub/evil.png", "/etc/passwd" and the percent-encoded "%2e%2e%2fx.png" must
        // not be asked for. i1.png is named twice to show that it is fetched once.
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "One"}, {"img", "seg.png"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"img", "a b.png"}, {"imgs", QJsonArray{"i1.png", "../x.png"}},
                        {"items", QJsonArray{QJsonObject{{"items", QJsonArray{QJsonObject{
                                                              {"img", "deep.png"}, {"imgs", QJsonArray{"deep2.png"}}}}}},
                                             QJsonObject{{"img", "sub/evil.png"}}}}},
            QJsonObject{{"type", "txt"}, {"stat", 1},
                        {"imgs", QJsonArray{"i1.png", "/etc/passwd", "..", "cover..v2.png", "%2e%2e%2fx.png"}}},
            QString("not an object"),
        };
    }

    // Image requests in the order of arrival. The raw path is returned, so a test sees the
    // encoding that was really sent, such as "/img/a%20b.png" for the name "a b.png".
    QStringList imageRequests() const
    {
        QStringList out;
        for (const DevRequest &r : f.server.requests())
            if (r.path.startsWith("/img/"))
                out.append(QString::fromLatin1(r.rawPath));
        return out;
    }

private slots:
    // The server is started once for the whole run. If this check fails, Qt Test runs none of the
    // tests.
    void initTestCase() { QVERIFY(f.startServer()); }
    void init() { QVERIFY(f.reset()); }

    // The first opening of a course: it posts the request, shows the document from the reply and
    // rewrites the stored row. A second opening then shows that the stored stamp is really used.
    void refreshBodyAndRewrite()
    {
        const QJsonArray doc{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "S"}}};
        f.server.state().setCourseData(ServiceFixture::CID_A, doc, 77);
        // Taken before the opening, so that the comparison below can show that course B's row was
        // left alone.
        const QByteArray infoB = ServiceFixture::stored(ServiceFixture::CID_B).info;

        QVERIFY(f.open(ServiceFixture::CID_A));
        QVERIFY(f.events.errors.isEmpty());
        QCOMPARE(f.events.shown, 1);
        QCOMPARE(f.events.shownDocument, doc);
        QVERIFY(f.service->isOpen());
        QCOMPARE(f.course.name, QString("Course A"));   // written into the owner's state
        // The prefix has the form ".host:port/lid/cdn/cid/". The CDN segment in the middle comes
        // from the course's header, which is why the opening cannot do without one.
        QCOMPARE(f.events.prefix, QString(".%1/%2/%3/%4/").arg(f.server.hostPort(), ServiceFixture::LID,
                                                              ServiceFixture::CDN_A, ServiceFixture::CID_A));
        // exact body: 11, 1, lid, cid, sync 0 (never refreshed)
        const QByteArray expected = QByteArray("\x0b\x01", 2) + ServiceFixture::raw(ServiceFixture::LID)
            + ServiceFixture::raw(ServiceFixture::CID_A) + QByteArray(8, '\0');
        // The body is 2 + 12 + 12 + 8 = 34 bytes long. value(0) gives an empty request if nothing
        // was posted, so that case ends as a failed comparison and not as a crash.
        QCOMPARE(f.posts().value(0).body, expected);
        QCOMPARE(f.posts().value(0).header("content-type"), QByteArray("application/octet-stream"));
        QVERIFY(f.posts().value(0).tls);

        // that course alone is rewritten
        QCOMPARE(QJsonDocument::fromJson(ServiceFixture::stored(ServiceFixture::CID_A).data).array(), doc);
        // 77 is the stamp handed to setCourseData() above. It is stored together with the
        // document, because the next request has to name the state that the stored document stands
        // for.
        QCOMPARE(ServiceFixture::stored(ServiceFixture::CID_A).sync, 77);
        QVERIFY(ServiceFixture::stored(ServiceFixture::CID_B).data.isEmpty());
        QCOMPARE(ServiceFixture::stored(ServiceFixture::CID_B).info, infoB);
        QVERIFY(ServiceFixture::stored(ServiceFixture::CID_A).last > 0);

        // the next opening sends the new stamp
        f.service->closeCourse(0, 0, QString());
        QVERIFY(!f.service->isOpen());
        // Forgets the first opening's request, so that posts().value(0) below is the one of the
        // second opening.
        f.server.clearRequests();
        QVERIFY(f.open(ServiceFixture::CID_A));
        // The stamp follows the two leading bytes and the two 12-byte ids, so it starts at 2 + 12
        // + 12 = 26 and fills the last 8 bytes, highest byte first.
        QCOMPARE(qFromBigEndian<qint64>(f.posts().value(0).body.constData() + 26), qint64(77));
    }

    // A refreshed header whose CDN segment is missing or broken keeps the
    // stored segment and stores the rest; with no segment anywhere the
    // opening ends with an error and nothing is stored.
    void refreshWithoutSegment_data()
    {
        QTest::addColumn<QJsonValue>("segment");   // undefined: no "cdn" key
        QTest::addColumn<bool>("storedValid");
        QTest::newRow("missing, stored kept") << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("broken, stored kept") << QJsonValue("../../etc") << true;
        // The right segment in capitals counts as broken too: the stored spelling has to survive,
        // which the comparison with CDN_A checks exactly.
        QTest::newRow("upper case, stored kept") << QJsonValue(QString(ServiceFixture::CDN_A).toUpper()) << true;
        QTest::newRow("missing and none stored") << QJsonValue(QJsonValue::Undefined) << false;
    }
    // Serves a renamed header together with a good document. Whether the new name and the stamp 9
    // reach the row then tells if the reply was stored, whatever happened to the segment.
    void refreshWithoutSegment()
    {
        QFETCH(QJsonValue, segment);
        QFETCH(bool, storedValid);
        QJsonObject header{{"_id", ServiceFixture::CID_A}, {"name", "Course A renamed"}};
        // An undefined segment has to leave the key out of the header altogether, which is a
        // different case from a key with an unusable value.
        if (!segment.isUndefined())
            header.insert("cdn", segment);
        const QJsonArray doc{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "New"}}};
        f.server.state().setCourseInfo(ServiceFixture::CID_A, header);
        f.server.state().setCourseData(ServiceFixture::CID_A, doc, 9);
        if (!storedValid) {
            // An older header without a segment: the program itself never
            // stores one, so the row is planted by hand.
            QSqlQuery q;
            q.prepare("UPDATE courses SET info = ? WHERE cid = ?");
            // The planted header keeps the old name "Course A", so the check after the opening can
            // tell it from the served "Course A renamed".
            q.addBindValue(QByteArray("{\"name\":\"Course A\"}"));
            q.addBindValue(ServiceFixture::raw(ServiceFixture::CID_A));
            QVERIFY(q.exec());
        }
        // True in both cases: an opening that fails for want of a segment still has to come to its
        // end.
        QVERIFY(f.open(ServiceFixture::CID_A));
        const QJsonObject stored = QJsonDocument::fromJson(ServiceFixture::stored(ServiceFixture::CID_A).info).object();
        if (storedValid) {
            QVERIFY(f.events.errors.isEmpty());
            QCOMPARE(f.events.shown, 1);
            QVERIFY(f.events.prefix.contains(ServiceFixture::CDN_A));
            // The stored header is a mixture: the name is the served one, while the segment is the
            // one that was stored before.
            QCOMPARE(stored.value("name").toString(), QString("Course A renamed"));
            QCOMPARE(stored.value("cdn").toString(), QString(ServiceFixture::CDN_A));
            QCOMPARE(QJsonDocument::fromJson(ServiceFixture::stored(ServiceFixture::CID_A).data).array(), doc);
            QCOMPARE(ServiceFixture::stored(ServiceFixture::CID_A).sync, 9);
        } else {
            // The document in the reply was good, yet none of it may be kept. The stamp stays 0,
            // so the next opening asks again as for a course that was never refreshed.
            QCOMPARE(f.events.errors, QList<int>{22});
            QCOMPARE(f.events.shown, 0);
            QVERIFY(!f.service->isOpen());
            QCOMPARE(stored.value("name").toString(), QString("Course A"));
            QCOMPARE(ServiceFixture::stored(ServiceFixture::CID_A).sync, 0);
        }
    }

    // A status the service answers with is passed on as the error number itself, and the client is
    // left idle and ready for another opening.
    void statusShownAndLibraryUsable()
    {
        // times=1 uses the rule up on the first request, so the second opening meets a normal
        // server.
        QVERIFY(f.server.addFault("method=POST;path=/;status=550;times=1"));
        QVERIFY(f.open(ServiceFixture::CID_A));
        QCOMPARE(f.events.errors, QList<int>{550});
        QCOMPARE(f.events.shown, 0);
        QVERIFY(!f.service->isOpen());
        QVERIFY(!f.events.busy);
        QVERIFY(ServiceFixture::stored(ServiceFixture::CID_A).data.isEmpty());
        // choosing the course again repeats the whole opening
        QVERIFY(f.open(ServiceFixture::CID_A));
        QCOMPARE(f.events.shown, 1);
        // One request for each opening: the failed one was not repeated by the client on its own.
        QCOMPARE(f.posts().size(), 2);
    }

    // A course id with no row ends the opening before anything is sent.
    void missingCourseEndsOpening()
    {
        // Called directly and checked without any waiting: this failure has to be reported, and
        // the busy state ended, before openCourse() returns.
        f.service->openCourse(ServiceFixture::raw(ServiceFixture::LID), QByteArray(12, '\x7f'));
        QCOMPARE(f.events.busyEnds, 1);
        QCOMPARE(f.events.errors.size(), 1);
        QVERIFY(!f.service->isOpen());
        QVERIFY(f.posts().isEmpty());
    }

    // With no document stored there is nothing to fall back on, so the refused connection ends the
    // opening. Error 3 is the client's number for a network failure, and the accompanying number
    // holds the cause.
    void networkFailureWithoutStoredDocument()
    {
        QVERIFY(f.server.addFault("method=POST;refuse=1"));
        QVERIFY(f.open(ServiceFixture::CID_A));
        QCOMPARE(f.events.errors, QList<int>{3});
        QVERIFY(f.events.numbers.value(0) != 0);
        QCOMPARE(f.events.shown, 0);
        QVERIFY(!f.service->isOpen());
        QVERIFY(!f.events.busy);
    }

    // The first opening stores the document and the second one is refused by the network. The
    // stored document is then shown as if nothing had happened, without an error.
    void networkFailureOpensStoredDocument()
    {
        const QJsonArray doc{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "Stored"}}};
        f.server.state().setCourseData(ServiceFixture::CID_A, doc, 5);
        QVERIFY(f.open(ServiceFixture::CID_A));
        f.service->closeCourse(0, 0, QString());
        QVERIFY(f.server.addFault("method=POST;refuse=1"));
        QVERIFY(f.open(ServiceFixture::CID_A));
        QVERIFY(f.events.errors.isEmpty());
        // Both openings are counted here: the one from the server and the one from the stored row.
        QCOMPARE(f.events.shown, 2);
        QCOMPARE(f.events.shownDocument, doc);
        QVERIFY(f.service->isOpen());
    }

    // A failed TLS handshake has to end like any other network failure. The second server offers a
    // valid package and a newer document, so an empty row afterwards shows that its data was never
    // taken in.
    void untrustedCertificateIsNetworkError()
    {
        DevServer stranger;   // its certificate comes from a CA nobody trusts
        const QString certs = TestEnv::root() + "/stranger";
        QVERIFY(DevServer::makeCertificates(certs));
        QVERIFY(stranger.useCertificates(certs));
        QVERIFY(stranger.start());
        QString error;
        QVERIFY(stranger.state().addPackage(ServiceFixture::package(), &error));
        stranger.state().setCourseData(ServiceFixture::CID_A, QJsonArray{QJsonObject{{"name", "x"}}}, 9);
        const QString trusted = f.server.hostPort();
        // Only the first host is switched to the stranger; the other two go on pointing at the
        // trusted server.
        Hosts::set(stranger.hostPort(), trusted, trusted);
        QVERIFY(f.open(ServiceFixture::CID_A));
        // Put back before the comparisons, since a failed comparison returns at once and the later
        // tests would go on talking to the stranger.
        Hosts::set(trusted, trusted, trusted);
        QCOMPARE(f.events.errors, QList<int>{3});
        // The number next to error 3 is Qt's own network error code, which here names the
        // handshake as the cause.
        QCOMPARE(f.events.numbers, QList<int>{QNetworkReply::SslHandshakeFailedError});
        QCOMPARE(f.events.shown, 0);
        QVERIFY(ServiceFixture::stored(ServiceFixture::CID_A).data.isEmpty());
        QVERIFY(stranger.reports().isEmpty());
    }

    void imagesFetchedOnceAndOnlyPlainNames()
    {
        // head.png does not occur in the document: it is the course's own picture, and its showing
        // is what events.pictures counts. Each image's bytes are its own name, so a file with
        // another image's content would be noticed.
        const QStringList names{"head.png", "seg.png", "a b.png", "i1.png", "deep.png", "deep2.png", "cover..v2.png"};
        for (const QString &name : names)
            f.server.state().putImage(name, name.toUtf8());
        f.server.state().setCourseData(ServiceFixture::CID_A, document(), 3);
        QVERIFY(f.open(ServiceFixture::CID_A));
        const QDir data(ServiceFixture::folder(ServiceFixture::CID_A) + "data");
        // The images arrive after the opening has ended, so each file has to be waited for. The
        // name is given as the message to tell which one did not come.
        for (const QString &name : names)
            QTRY_VERIFY2(QFile::exists(data.filePath(name)), qPrintable(name));
        QTRY_COMPARE(f.events.pictures, 1);
        QFile image(data.filePath("a b.png"));
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), QByteArray("a b.png"));

        QStringList seen = imageRequests();
        // The order of the requests is no part of the rule, so the list is sorted. Comparing the
        // whole list shows at once that no name was asked for twice and that none of the refused
        // names was requested.
        seen.sort();
        QCOMPARE(seen, QStringList({"/img/a%20b.png", "/img/cover..v2.png", "/img/deep.png", "/img/deep2.png",
                                    "/img/head.png", "/img/i1.png", "/img/seg.png"}));
        // Seen from the "data" folder this is a file in the course folder itself, one level above
        // the place where images belong.
        QVERIFY(!QFile::exists(data.filePath("../x.png")));
        QVERIFY(!QDir(data.filePath("sub")).exists());

        // present files are never requested again
        f.service->closeCourse(0, 0, QString());
        f.server.clearRequests();
        QVERIFY(f.open(ServiceFixture::CID_A));
        // The counter goes from 1 to 2: the picture is shown again at the second opening, this
        // time from the file already there.
        QTRY_COMPARE(f.events.pictures, 2);
        QVERIFY(imageRequests().isEmpty());
    }

    // The user leaves course A for course B while A's picture is on its way:
    // the late reply changes nothing on screen and lands in A's folder only.
    void latePictureOfALeftCourse()
    {
        // Holds the picture back long enough for the switch to course B to happen first.
        QVERIFY(f.server.addFault("path=/img/head.png;delay=400"));
        f.server.state().putImage("head.png", "picture of A");
        QVERIFY(f.open(ServiceFixture::CID_A));
        f.service->closeCourse(0, 0, QString());
        QVERIFY(f.open(ServiceFixture::CID_B));   // B names no picture: shown at once
        QCOMPARE(f.events.pictures, 1);
        const QString dataA = ServiceFixture::folder(ServiceFixture::CID_A) + "data";
        // Leaving the course does not throw the picture away: the file still arrives in the folder
        // of the course it was requested for.
        QTRY_VERIFY(QFile::exists(dataA + "/head.png"));
        // Replies are children of the network manager until they are deleted, so an empty list
        // means that no transfer is left. The following round of events delivers what was still
        // queued, and only then is the unchanged counter worth checking.
        QTRY_VERIFY(f.network->findChildren<QNetworkReply *>().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(f.events.pictures, 1);
        QCOMPARE(f.events.pictureFolders,
                 QStringList{QDir(ServiceFixture::folder(ServiceFixture::CID_B) + "data").absolutePath()});
        QVERIFY(!QFile::exists(ServiceFixture::folder(ServiceFixture::CID_B) + "data/head.png"));
    }

    // Course B is opened while A's images are still being asked for: none of
    // A's images go into B's folder, and A's picture is not shown.
    void interruptedPrefetchStaysInItsCourse()
    {
        QStringList names;
        QJsonArray imgs;
        // Twenty images make it likely that many are still waiting when the course changes. They
        // all carry names that course B does not use, so one found in B's folder must come from A.
        for (int i = 0; i < 20; ++i) {
            names << QString("p%1.png").arg(i);
            imgs.append(names.last());
            f.server.state().putImage(names.last(), "image of A");
        }
        f.server.state().putImage("head.png", "picture of A");
        f.server.state().setCourseData(ServiceFixture::CID_A, QJsonArray{QJsonObject{{"imgs", imgs}}}, 4);
        bool switched = false;
        f.events.onShown = [&] {
            f.events.onShown = nullptr;
            // Runs at the next round of events of A's opening, before its images.
            QTimer::singleShot(0, [&] {
                f.service->closeCourse(0, 0, QString());
                switched = f.open(ServiceFixture::CID_B);
            });
        };
        QVERIFY(f.open(ServiceFixture::CID_A));
        // The flag is set after the nested opening of course B has returned, so from here on both
        // openings are over.
        QTRY_VERIFY(switched);
        QTRY_VERIFY(f.network->findChildren<QNetworkReply *>().isEmpty());
        QCoreApplication::processEvents();
        const QDir dataB(ServiceFixture::folder(ServiceFixture::CID_B) + "data");
        // A's own picture is looked for as well, since it is fetched apart from the images named
        // in the document.
        for (const QString &name : names + QStringList{"head.png"})
            QVERIFY2(!dataB.exists(name), qPrintable(name));
        QCOMPARE(f.events.pictureFolders, QStringList{dataB.absolutePath()});
    }

    void missingImageIsNotWritten()
    {
        QVERIFY(f.server.addFault("path=/img/head.png;status=404"));
        QVERIFY(f.open(ServiceFixture::CID_A));
        // The counter rises although the picture was refused, because the end of the fetch is
        // reported either way. Once it has risen, the absence of the file is final and not just
        // early.
        QTRY_COMPARE(f.events.pictures, 1);
        QVERIFY(!QFile::exists(ServiceFixture::folder(ServiceFixture::CID_A) + "data/head.png"));
    }

    // A stored folder that is not an absolute path is never used: the opening
    // ends with a message, nothing is sent and nothing is created.
    void unusableStoredFolderNotOpened_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("relative") << "courses/a/";
        // There is no leading slash, so on a POSIX system this is one relative name, backslashes
        // included.
        QTest::newRow("Windows-style") << "C:\\Kestrova\\a\\";
        // Qt treats a path beginning with a colon as absolute, so asking Qt for an absolute path
        // would not be enough to refuse it.
        QTest::newRow("resource") << ":/img/";
        // Starts with a slash and still has to be refused, because its parent parts lead out of
        // the folder it seems to name.
        QTest::newRow("parent parts") << "/tmp/../../etc/";
    }
    // Works from an empty current directory: if a relative path were used after all, the folder it
    // creates would show up there.
    void unusableStoredFolderNotOpened()
    {
        QFETCH(QString, path);
        QVERIFY(CourseRows::setPath(ServiceFixture::raw(ServiceFixture::LID), ServiceFixture::raw(ServiceFixture::CID_A),
                                    path));
        const QString previous = QDir::currentPath();
        const QString current = TestEnv::root() + "/current";
        QVERIFY(QDir().mkpath(current));
        QVERIFY(QDir::setCurrent(current));
        // The result is kept and checked after the old directory is back, because a failed check
        // returns at once and would leave the later tests in the wrong place.
        const bool ended = f.open(ServiceFixture::CID_A);
        QDir::setCurrent(previous);
        QVERIFY(ended);
        QCOMPARE(f.events.errors.size(), 1);
        QCOMPARE(f.events.shown, 0);
        QVERIFY(!f.service->isOpen());
        QVERIFY(f.posts().isEmpty());
        QVERIFY(QDir(current).isEmpty());
    }

    // Images are written only inside the course's own "data" folder: through a
    // "data" that links elsewhere nothing is fetched or written.
    void imagesNotWrittenThroughLinkedData()
    {
        for (const char *name : {"head.png", "i1.png"})
            f.server.state().putImage(name, QByteArray(name));
        f.server.state().setCourseData(ServiceFixture::CID_A, document(), 3);
        const QString folder = ServiceFixture::folder(ServiceFixture::CID_A);
        const QString outside = TestEnv::root() + "/elsewhere";
        // A folder left from an earlier run could hold files and make the last check fail for no
        // reason.
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside));
        // The link takes the place of "data" before the opening, so the client finds it there and
        // has no chance to create a real folder.
        QVERIFY(QFile::link(outside, folder + "data"));
        QVERIFY(f.open(ServiceFixture::CID_A));
        // The picture step is reported even though nothing may be fetched, which gives the test a
        // moment to wait for.
        QTRY_COMPARE(f.events.pictures, 1);
        QVERIFY(imageRequests().isEmpty());
        QVERIFY(QDir(outside).isEmpty());
    }

    // The reply has the form "oldest supported-newest". The well-formed rows fit a program of
    // version 32: with 30-40 a newer one exists, with 33-40 it is too old and gets hidden, and
    // 30-32 needs no message.
    void versionCheck_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<int>>("errors");
        QTest::addColumn<int>("hidden");
        QTest::newRow("new version") << QByteArray("30-40") << QList<int>{1} << 0;
        QTest::newRow("unsupported") << QByteArray("33-40") << QList<int>{550} << 1;
        QTest::newRow("current") << QByteArray("30-32") << QList<int>{} << 0;
        QTest::newRow("one number") << QByteArray("10") << QList<int>{} << 0;
        QTest::newRow("letters") << QByteArray("ab-cd") << QList<int>{} << 0;
        // Has to be ignored as a whole. Reading just its first two numbers would give 1-40 and
        // announce a new version.
        QTest::newRow("three parts") << QByteArray("1-40-50") << QList<int>{} << 0;
    }
    void versionCheck()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<int>, errors);
        QFETCH(int, hidden);
        f.server.state().setVersion(body);
        // Several rows expect no message at all, so there is no event to wait for. The end of the
        // network reply serves instead.
        QSignalSpy done(f.network.get(), &QNetworkAccessManager::finished);
        f.service->checkVersion();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(f.server.requests().value(0).path, QString("/player/"));
        QCOMPARE(f.events.errors, errors);
        QCOMPARE(f.events.hidden, hidden);
    }

    // An exam request names the package and the exam as raw ids and gets back an error number and
    // a waiting time through the callback.
    void examRequest()
    {
        QVERIFY(f.open(ServiceFixture::CID_A));
        const QByteArray exam = QByteArray::fromHex("e0000000000000000000000e");
        f.server.state().setExamWait("e0000000000000000000000e", 42);
        f.server.clearRequests();
        // Both start at -1, so that an error of 0 can only come from the callback. The callback
        // writes to these locals, which therefore have to live until it has run; the wait below
        // sees to that.
        int error = -1, wait = -1;
        f.service->sendExamRequest(exam, [&](int e, int w) {
            error = e;
            wait = w;
        });
        QTRY_COMPARE(wait, 42);
        QCOMPARE(error, 0);
        // The body is 2 + 12 + 12 = 26 bytes long. The server knows the exam by its hex text,
        // while the request carries the 12 bytes.
        QCOMPARE(f.posts().value(0).body, QByteArray("\x32\x01", 2) + ServiceFixture::raw(ServiceFixture::LID) + exam);
    }

    // A hostile service sends more than a reply's cap (without announcing
    // it, announcing 2 GiB, or in chunks without end): the reply is aborted and
    // handled as a network failure; nothing of it is stored. A redirect loop
    // is not followed. Just under the cap everything works.
    void oversizeRepliesAborted_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("aborted");
        // One byte more than the cap, so the padding alone is already too long, whatever else the
        // reply contains.
        auto pad = [](qint64 cap) { return QString("pad=%1").arg(cap + 1); };
        // 2147483648 is 2 to the power of 31, one more than a signed 32-bit number can hold, so
        // the announced length must not be squeezed into such a type.
        const QString twoGiB = "length=2147483648";
        QTest::newRow("refresh over") << "refresh" << pad(ReplyCap::REFRESH_MAX_BYTES) << true;
        QTest::newRow("refresh under") << "refresh" << QString("pad=65536") << false;
        QTest::newRow("refresh announcing 2 GiB") << "refresh" << twoGiB << true;
        QTest::newRow("refresh in chunks without end") << "refresh" << "chunked" << true;
        // "aborted" is true here in the sense that nothing may be stored. The reply itself ends
        // normally with its status, which is why the checks treat redirects apart.
        QTest::newRow("refresh redirect loop") << "refresh" << "status=302;loop" << true;
        QTest::newRow("image over") << "image" << pad(SafeImage::MAX_BYTES) << true;
        QTest::newRow("image under") << "image" << QString("pad=1024") << false;
        QTest::newRow("image announcing 2 GiB") << "image" << twoGiB << true;
        QTest::newRow("image in chunks without end") << "image" << "chunked" << true;
        QTest::newRow("image redirect loop") << "image" << "status=302;loop" << true;
        QTest::newRow("version over") << "version" << pad(ReplyCap::VERSION_MAX_BYTES) << true;
        QTest::newRow("version in chunks without end") << "version" << "chunked" << true;
        QTest::newRow("exam request over") << "exam" << pad(ReplyCap::ACK_MAX_BYTES) << true;
        QTest::newRow("exam request under") << "exam" << QString("pad=1024") << false;
        QTest::newRow("exam request announcing 2 GiB") << "exam" << twoGiB << true;
    }
    // One body for all four kinds of request: prepare an open course where one is needed, set the
    // rule for the kind under test, send the request and compare how its reply ended and what was
    // stored.
    void oversizeRepliesAborted()
    {
        QFETCH(QString, request);
        QFETCH(QString, fault);
        QFETCH(bool, aborted);
        const bool redirect = fault.contains("loop");
        const QJsonArray doc{QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "S"}}};
        f.server.state().setCourseData(ServiceFixture::CID_A, doc, 8);
        f.server.state().putImage("head.png", "picture");
        QList<QNetworkReply::NetworkError> errors;   // of the replies to the request under test
        connect(f.network.get(), &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            errors.append(reply->error());
        });
        if (request != "refresh")
            QVERIFY(f.open(ServiceFixture::CID_A));   // the other requests need an open course
        // Waits until the opening's own picture has come. Its reply would otherwise land among the
        // collected errors, or meet the rule that is meant for the request under test.
        QTRY_VERIFY(f.events.pictures > 0 || request == "refresh");   // the opening's own image fetch is over
        errors.clear();
        const QMap<QString, QString> rule{{"refresh", "method=POST"}, {"image", "path=/img/head.png"},
                                          {"version", "path=/player/"}, {"exam", "method=POST"}};
        // Added after the preparing opening on purpose: that opening is a POST as well and would
        // run into the rule meant for the exam request.
        QVERIFY(f.server.addFault(rule.value(request) + ";" + fault));
        auto faulted = [&] {   // requests of the kind under test
            int n = 0;
            for (const DevRequest &r : f.server.requests())
                n += request == "refresh" || request == "exam" ? r.method == "POST"
                    : request == "image"                     ? r.path == "/img/head.png"
                                                             : r.path.startsWith("/player/");
            return n;
        };
        // The preparing opening may have sent requests of the same kind, so the redirect check
        // counts from here.
        const int before = faulted();
        const QString image = ServiceFixture::folder(ServiceFixture::CID_A) + "data/head.png";
        if (request == "refresh") {
            QVERIFY(f.open(ServiceFixture::CID_A));
            QCOMPARE(f.events.shown, aborted ? 0 : 1);
            // A redirect is reported by its status 302, and an aborted reply as network failure 3.
            QCOMPARE(f.events.errors, aborted ? QList<int>{redirect ? 302 : 3} : QList<int>{});   // the status, or a network failure
            QCOMPARE(ServiceFixture::stored(ServiceFixture::CID_A).data.isEmpty(), aborted);
        } else if (request == "image") {
            // A picture already present would not be requested again. Removing it also means that
            // a file found at the end comes from this fetch.
            QFile::remove(image);
            f.service->fetchImage("head.png");
        } else if (request == "version") {
            f.service->checkVersion();
        } else {
            f.service->sendExamRequest(QByteArray(12, 'e'), [](int, int) {});
        }
        // The long limit leaves time for the rows that have to receive data up to the cap before
        // they are aborted.
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        // Aborting a reply makes Qt report OperationCanceledError. A redirect that is not followed
        // is a complete reply to Qt and so carries no error.
        QCOMPARE(errors.first(),
                 aborted && !redirect ? QNetworkReply::OperationCanceledError : QNetworkReply::NoError);
        if (redirect)   // the one request, not followed
            QCOMPARE(faulted() - before, 1);
        if (request == "image")
            QCOMPARE(QFile::exists(image), !aborted);
    }
};

KV_TEST_MAIN(TestService)
#include "tst_service.moc"
