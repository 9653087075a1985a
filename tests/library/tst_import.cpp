// Course package import: folders per package and course, re-import keeping a
// course's folder, and refused files that change nothing.
#include "library/PackageImport.h"
#include "shell/CourseRows.h"
#include "shell/PackageRows.h"
#include "support/TestEnv.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

namespace {
// Writes package files to disk, imports them with PackageImport::importFile and compares the
// outcome with the package rows, the course rows and the folders under Documents/Kestrova. An
// empty string from importFile means success, anything else is the reason for refusal. init wipes
// the folders and the database before each test, so every case starts from an empty library and
// the tests do not rely on their order. The last test leaves importing aside and checks the folder
// and filter of the file chooser.
const QString LID = "5a0000000000000000000001";
const QString CID1 = "c00000000000000000000001";
const QString CID2 = "C00000000000000000000002";   // upper case is accepted and stored lower
// 32 hex digits, where the ids have 24; the refusal table cuts one digit off to get an invalid
// value.
const QString CDN = "0123456789abcdef0123456789abcdef";

// Valid by default, so that a test can spoil one field at a time. The name ends in the last digit
// of the id: CID1 gives Course 1.
QJsonObject course(const QString &id, const QString &cdn = CDN)
{
    return QJsonObject{{"_id", id}, {"name", "Course " + id.right(1)}, {"desc", "<p>d</p>"}, {"cdn", cdn}};
}

QJsonObject package(const QJsonArray &courses)
{
    return QJsonObject{{"lid", LID}, {"info", QJsonObject{{"name", "Pub"}}}, {"user", QJsonObject{{"k", 1}}},
                       {"courses", courses}};
}

// Rows are looked up by raw bytes: fromHex turns the 24 digits into 12 bytes and takes either
// case, so CID2 finds its row although its text differs from the stored lower case form.
CourseRow stored(const QString &cid)
{
    CourseRow row;
    CourseRows::find(QByteArray::fromHex(LID.toLatin1()), QByteArray::fromHex(cid.toLatin1()), &row);
    return row;
}

QString pathOf(const QString &cid)
{
    return stored(cid).path;
}
} // namespace

class TestImport : public QObject
{
    Q_OBJECT

    QString write(const QByteArray &bytes)
    {
        // Each call overwrites the same file, so a test that imports twice replaces its first
        // package. The QFile is flushed and closed when it goes out of scope, before the caller
        // hands the name to importFile.
        const QString file = TestEnv::root() + "/p.kvpkg";
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return file;
    }
    QString write(const QJsonObject &o) { return write(QJsonDocument(o).toJson()); }
    // Has no slash at the end, while stored course paths do have one, hence the added "/" in the
    // comparisons.
    QString base() const { return TestEnv::documents() + "/Kestrova/" + LID; }

private slots:
    // Runs before every test function and every row of its data. Leftover folders would break the
    // checks that a refused import creates none, and leftover rows would spoil the counts.
    void init()
    {
        QDir(TestEnv::documents() + "/Kestrova").removeRecursively();
        TestEnv::dropDatabase();
        QVERIFY(TestEnv::openDatabase());
    }

    // With a single course no subfolder is made: the course's path is the package folder itself.
    void oneCourseUsesPackageFolder()
    {
        QCOMPARE(PackageImport::importFile(write(package({course(CID1)}))), QString());
        QCOMPARE(PackageRows::all().size(), 1);
        QCOMPARE(CourseRows::all().size(), 1);
        QCOMPARE(pathOf(CID1), base() + "/");
        QVERIFY(QDir(base()).exists());
        const PackageRow package = PackageRows::all().value(0);
        const CourseRow course = stored(CID1);
        QCOMPARE(QJsonDocument::fromJson(package.user).object(), (QJsonObject{{"k", 1}}));
        QCOMPARE(QJsonDocument::fromJson(package.info).object().value("name").toString(), QString("Pub"));
        QCOMPARE(QJsonDocument::fromJson(course.info).object().value("cdn").toString(), CDN);
        QVERIFY(course.last > 0);
    }

    // From two courses on, each gets a subfolder named after its id in lower case, so CID2 ends up
    // in c00000000000000000000002 although the package spells it with a capital C.
    void severalCoursesOneFolderEach()
    {
        QCOMPARE(PackageImport::importFile(write(package({course(CID1), course(CID2)}))), QString());
        QCOMPARE(CourseRows::all().size(), 2);
        QCOMPARE(pathOf(CID1), base() + "/" + CID1 + "/");
        QCOMPARE(pathOf(CID2), base() + "/" + CID2.toLower() + "/");
        QVERIFY(QDir(pathOf(CID1)).exists());
        QVERIFY(QDir(pathOf(CID2)).exists());
    }

    void reimportKeepsFolderAndUpdatesHeader()
    {
        QCOMPARE(PackageImport::importFile(write(package({course(CID1)}))), QString());
        const QString moved = TestEnv::root() + "/elsewhere/";
        // Stands for a course whose folder was changed after the first import. If the second
        // import worked out the path anew, pathOf would give the package folder again instead of
        // this one.
        QVERIFY(CourseRows::setPath(QByteArray::fromHex(LID.toLatin1()), QByteArray::fromHex(CID1.toLatin1()), moved));
        QJsonObject renamed = course(CID1);
        renamed["name"] = "Renamed";
        QCOMPARE(PackageImport::importFile(write(package({renamed}))), QString());
        QCOMPARE(CourseRows::all().size(), 1);
        QCOMPARE(pathOf(CID1), moved);
        QCOMPARE(QJsonDocument::fromJson(stored(CID1).info).object().value("name").toString(), QString("Renamed"));
    }

    // Each row breaks one rule and keeps the rest of the package as valid as it can, so that the
    // refusal can be traced to that rule.
    void refusedChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(); };
        // Here the key is absent altogether, unlike the empty courses row, where the array is
        // present without elements.
        QJsonObject noCourses = package({});
        noCourses.remove("courses");
        QJsonObject shortLid = package({course(CID1)});
        shortLid["lid"] = LID.left(23);
        QJsonObject badHex = package({course(CID1)});
        // Keeps the full 24 characters, so a check of the length alone would let it through; only
        // the final g is not a hex digit.
        badHex["lid"] = "5a000000000000000000000g";
        QTest::newRow("not JSON") << QByteArray("{\"lid\": ");
        QTest::newRow("JSON array") << QByteArray("[1, 2]");
        QTest::newRow("no courses") << json(noCourses);
        QTest::newRow("empty courses") << json(package({}));
        QTest::newRow("courses not an array") << json(QJsonObject{{"lid", LID}, {"courses", course(CID1)}});
        QTest::newRow("lid of 23 digits") << json(shortLid);
        QTest::newRow("lid not hex") << json(badHex);
        QTest::newRow("course id of 25 digits") << json(package({course(CID1 + "0")}));
        QTest::newRow("cdn of 31 digits") << json(package({course(CID1, CDN.left(31))}));
        QTest::newRow("cdn missing") << json(package({QJsonObject{{"_id", CID1}}}));
        // The first course is valid, so this row fails if courses are stored one by one before all
        // of them have been checked.
        QTest::newRow("second course bad") << json(package({course(CID1), course("xyz")}));
        QTest::newRow("course twice") << json(package({course(CID1), course(CID1)}));
        QTest::newRow("course not an object") << json(package({QString("c")}));
        QJsonObject badUser = package({course(CID1)});
        badUser["user"] = 7;
        QTest::newRow("user not an object") << json(badUser);
    }
    void refusedChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PackageImport::importFile(write(bytes)).isEmpty());
        QCOMPARE(PackageRows::all().size(), 0);
        QCOMPARE(CourseRows::all().size(), 0);
        // Not even the parent folder may appear: init removed it, so its presence would mean the
        // import created folders before refusing.
        QVERIFY(!QDir(TestEnv::documents() + "/Kestrova").exists());
    }

    // A package with more courses than the limit is refused whole; the limit
    // itself is accepted.
    void courseCountCapped_data()
    {
        QTest::addColumn<int>("courses");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << PackageImport::MAX_COURSES << true;
        QTest::newRow("one over the limit") << PackageImport::MAX_COURSES + 1 << false;
    }
    void courseCountCapped()
    {
        QFETCH(int, courses);
        QFETCH(bool, accepted);
        QJsonArray list;
        // Ids are the counter in hex, padded to 24 digits: 10 becomes 22 zeros followed by 0a.
        // They must differ, since a repeated course is itself a reason for refusal and would hide
        // the limit being tested.
        for (int i = 0; i < courses; ++i)
            list.append(course(QString::number(i, 16).rightJustified(24, '0')));
        const QString reason = PackageImport::importFile(write(package(list)));
        QCOMPARE(reason.isEmpty(), accepted);
        QCOMPARE(CourseRows::all().size(), accepted ? courses : 0);
        QCOMPARE(QDir(base()).exists(), accepted);
    }

    // Only a regular file is read (after following links): a FIFO would block
    // the start, a device would be read without end.
    void notRegularFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "fifo link";
        QTest::newRow("link to /dev/zero") << "zero link";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("directory") << "directory";
        QTest::newRow("dangling link") << "dangling";
    }
    void notRegularFileRefused()
    {
        QFETCH(QString, kind);
        const QString dir = TestEnv::root() + "/special";
        // init does not clear this folder, and mkfifo and QFile::link both fail when the name
        // already exists, so the previous row's entries have to go first.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        const QString fifo = dir + "/pipe.kvpkg";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString file;
        if (kind == "fifo")
            file = fifo;
        else if (kind == "fifo link")
            QVERIFY(QFile::link(fifo, file = dir + "/to-pipe.kvpkg"));
        else if (kind == "zero link")
            QVERIFY(QFile::link("/dev/zero", file = dir + "/zero.kvpkg"));
        else if (kind == "zero")
            file = "/dev/zero";
        else if (kind == "directory")
            QVERIFY(QDir().mkpath(file = dir + "/folder.kvpkg"));
        else
            QVERIFY(QFile::link(dir + "/none", file = dir + "/dangling.kvpkg"));
        // The reason is not compared, since the kinds of file may be refused with different words.
        // An import that opened the FIFO for reading would hang here, because nothing ever writes
        // to it.
        QVERIFY(!PackageImport::importFile(file).isEmpty());
        QCOMPARE(PackageRows::all().size(), 0);
    }

    void linkToPackageAccepted()
    {
        const QString link = TestEnv::root() + "/linked.kvpkg";
        // QFile::link does not replace an existing entry, so a leftover link would make the next
        // check fail.
        QFile::remove(link);
        QVERIFY(QFile::link(write(package({course(CID1)})), link));
        QCOMPARE(PackageImport::importFile(link), QString());
        QCOMPARE(CourseRows::all().size(), 1);
    }

    // Whatever size a file claims, at most the limit and one byte are read.
    void oversizedFileRefused()
    {
        QByteArray bytes = QJsonDocument(package({course(CID1)})).toJson();
        // JSON allows trailing spaces, so the content still parses as a valid package and only its
        // size, just over 16 MiB, can be the cause of the refusal.
        bytes.append(QByteArray(16 * 1024 * 1024, ' '));
        QVERIFY(!PackageImport::importFile(write(bytes)).isEmpty());
        QCOMPARE(PackageRows::all().size(), 0);
    }

    void unreadableFileRefused()
    {
        const QString reason = PackageImport::importFile(TestEnv::root() + "/missing.kvpkg");
        // The reason has to name the file, so that the user can tell which one could not be read.
        QVERIFY(reason.contains("missing.kvpkg"));
        QCOMPARE(PackageRows::all().size(), 0);
    }

    // The home folder has no Downloads folder (a fresh account); the chooser
    // opens in the documents folder, or the home folder without one.
    void chooserStartsInAnExistingFolder_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::newRow("documents folder") << true;
        QTest::newRow("no documents folder") << false;
    }
    void chooserStartsInAnExistingFolder()
    {
        QFETCH(bool, documents);
        // Saved because the environment belongs to the whole process and later rows and tests need
        // the original values.
        const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        const QString freshHome = TestEnv::root() + "/home";
        QVERIFY(QDir().mkpath(freshHome));
        qputenv("HOME", freshHome.toUtf8());
        if (!documents)   // no user-dirs file: documents would be ~/Documents, missing
            qputenv("XDG_CONFIG_HOME", (freshHome + "/.config").toUtf8());
        // The chooser has to be created while the changed environment is in force, since it picks
        // its start folder from it.
        QScopedPointer<QFileDialog> dialog(PackageImport::chooser(nullptr));
        // Set before the dialog is shown: a native dialog would not have the file name field
        // looked up below.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->show();
        // Restored before the first check on the dialog, because a failing QVERIFY or QCOMPARE
        // returns at once and would leave the temporary home in place.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);

        const QString expected = documents ? TestEnv::documents() : freshHome;
        QCOMPARE(dialog->directory().absolutePath(), QDir(expected).absolutePath());
        // fileNameEdit is the object name Qt's own dialog gives its name field. It must be empty,
        // so no file is suggested when the chooser opens.
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        QCOMPARE(name->text(), QString());
        QCOMPARE(dialog->nameFilters(), QStringList{"Course Packages (*.kvpkg)"});
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    }
};

KV_TEST_MAIN(TestImport)
#include "tst_import.moc"
