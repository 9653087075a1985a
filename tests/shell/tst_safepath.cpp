// The path check for stored and received values: usable course folders, and
// paths that stay inside a folder without a link leading out of it.
#include "shell/SafePath.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

namespace {
void touch(const QString &file)
{
    // The parent folders come first because opening a file for writing does not create them. The
    // file stays empty, as only its path matters to the tests.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

// One folder tree, built once in initTestCase, serves the tests of isInside and resolve, which
// need real files and links. The rows for isCourseFolder use paths the tree does not contain, so a
// folder need not exist to be accepted.
class TestSafePath : public QObject
{
    Q_OBJECT
    QString course;    // a course folder
    QString outside;   // a folder next to it

private slots:
    void initTestCase()
    {
        course = TestEnv::root() + "/course";
        outside = TestEnv::root() + "/outside";
        // The files come before the links, because these calls also create the folders in which
        // the links are placed.
        touch(course + "/data/a.png");
        touch(course + "/0123456789abcdef01234567.lumo");
        touch(outside + "/secret.txt");
        QVERIFY(QFile::link(outside, course + "/linked"));
        QVERIFY(QFile::link(outside + "/secret.txt", course + "/data/link.png"));
        // Nothing creates gone.txt. A symbolic link can be made without its target, which gives a
        // link that leads nowhere.
        QVERIFY(QFile::link(outside + "/gone.txt", course + "/dangling.lumo"));
        QVERIFY(QFile::link(course, TestEnv::root() + "/course-link"));
    }

    void courseFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("usable");
        QTest::newRow("absolute") << "/home/u/Documents/Kestrova/5a/" << true;
        QTest::newRow("without trailing separator") << "/home/u/c" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "courses/a/" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("Windows drive") << "C:\\Users\\u\\Kestrova\\" << false;
        QTest::newRow("Windows drive, forward separators") << "C:/Users/u/Kestrova/" << false;
        QTest::newRow("Windows share") << "\\\\server\\share\\c" << false;
        // Qt counts paths that start with a colon as absolute, so a test for absolute paths alone
        // would let this one through.
        QTest::newRow("resource") << ":/img" << false;
        QTest::newRow("root") << "/" << false;
        QTest::newRow("only separators") << "///" << false;
        // Resolved, this is "/etc/", an absolute path outside the folder it starts with. The next
        // row shows that even a part that changes nothing is refused.
        QTest::newRow("parent part") << "/home/u/../../etc/" << false;
        QTest::newRow("dot part") << "/home/./u/" << false;
        QTest::newRow("NUL") << QString("/home/u") + QChar(0) + "x" << false;
    }
    void courseFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, usable);
        QCOMPARE(SafePath::isCourseFolder(path), usable);
    }

    void inside_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        const QString c = TestEnv::root() + "/course";
        QTest::newRow("media file") << c << c + "/0123456789abcdef01234567.lumo" << true;
        QTest::newRow("folder with trailing separator") << c + "/" << c + "/data/a.png" << true;
        // A missing file has no canonical path in Qt, so the check cannot rest on resolving the
        // whole path.
        QTest::newRow("file not there yet") << c << c + "/data/new.png" << true;
        // A link is acceptable as the folder itself; what counts is where the path leads from
        // there.
        QTest::newRow("folder given as a link") << TestEnv::root() + "/course-link"
                                                << TestEnv::root() + "/course-link/data/a.png" << true;
        QTest::newRow("folder itself") << c << c + "/" << false;
        // ".../coursex/a.png" starts with the text ".../course", so the comparison has to end at a
        // separator.
        QTest::newRow("sibling with the same prefix") << c << c + "x/a.png" << false;
        QTest::newRow("parent part") << c << c + "/data/../../outside/secret.txt" << false;
        QTest::newRow("through a linked folder") << c << c + "/linked/secret.txt" << false;
        QTest::newRow("linked folder itself") << c << c + "/linked" << false;
        QTest::newRow("file that is a link") << c << c + "/data/link.png" << false;
        // QFile::exists follows links and reports this one as absent, just like the new file
        // above. It must still be refused, because writing to it would create the target outside.
        QTest::newRow("dangling link") << c << c + "/dangling.lumo" << false;
        QTest::newRow("relative folder") << "course" << "course/data/a.png" << false;
        QTest::newRow("empty folder") << "" << "/data/a.png" << false;
        // System calls stop at the NUL and would see the existing file data/a.png, not the path
        // that was given.
        QTest::newRow("NUL in path") << c << c + "/data/a.png" + QChar(0) + "/x" << false;
    }
    void inside()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(SafePath::isInside(folder, path), inside);
    }

    void resolve()
    {
        // The folder's trailing separator is not doubled in the result. A path that fails the
        // inside check comes back as an empty string, as the next three lines show.
        QCOMPARE(SafePath::resolve(course + "/", "data/a.png"), course + "/data/a.png");
        QCOMPARE(SafePath::resolve(course, "../outside/secret.txt"), QString());
        QCOMPARE(SafePath::resolve(course, "linked/secret.txt"), QString());
        QCOMPARE(SafePath::resolve("", "data/a.png"), QString());
    }
};

KV_TEST_MAIN(TestSafePath)
#include "tst_safepath.moc"
