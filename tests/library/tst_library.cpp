// The course library screen: order, search on raw strings, storage location,
// deleting a course or its files, the empty library, opening by click.
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "shell/CourseRows.h"
#include "shell/Hosts.h"
#include "shell/PackageRows.h"
#include "shell/SafeName.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace {
// Twelve bytes from 24 hex digits. init() stores a package under this id and addCourse() files its
// courses under it; without that package row the courses would not be listed.
const QByteArray LID = QByteArray::fromHex("5a0000000000000000000001");

// The decimal digits of n are padded with zeros to 24 and then read as hex, so cid(7) ends in byte
// 0x07 and cid(10) in byte 0x10, not 0x0a.
QByteArray cid(int n) { return QByteArray::fromHex(QByteArray::number(n).rightJustified(24, '0')); }

// Adds the row with its path and last use, then stores the same header again together with the
// document. A failed QVERIFY leaves only this helper: the failure is recorded, but the calling
// test runs on.
void addCourse(int n, const QString &name, const QString &desc, qint64 last, const QString &path = QString(),
               const QJsonArray &data = QJsonArray(), const QString &image = QString())
{
    QJsonObject info{{"name", name}, {"desc", desc}, {"cdn", "0123456789abcdef0123456789abcdef"}};
    if (!image.isEmpty())
        info["img"] = image;
    const QByteArray header = QJsonDocument(info).toJson(QJsonDocument::Compact);
    QVERIFY(CourseRows::addImported(LID, cid(n), QString::fromUtf8(header), path, last));
    QVERIFY(CourseRows::storeRefresh(LID, cid(n), header, QJsonDocument(data).toJson(QJsonDocument::Compact), 0));
}

// Item ids of the two courses that share folders in the deletion tests.
const QString A1 = "0a0000000000000000000001";
// Holds a letter, so that its upper-case form in documentA() differs from the lower-case file name
// the deletion test expects to be gone.
const QString A2 = "0a0000000000000000000002";
const QString B1 = "0b0000000000000000000001";

// Course A: a video with its images and an exam with a question image;
// course B: a video that shares one image name with A.
QJsonArray documentA()
{
    // The exam's id is in upper case while its file on disk is in lower case. The last item tries
    // to climb out: from "data", "../outside.png" would lead to the file of that name in the
    // course folder, which must stay.
    return QJsonArray{
        QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "S"}},
        QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", A1}, {"img", "a.png"}, {"imgs", QJsonArray{"shared.png"}}},
        QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", A2.toUpper()},
                    {"items", QJsonArray{QJsonObject{{"_id", "0c0000000000000000000001"}, {"img", "q.png"}}}}},
        QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "../../x"}, {"img", "../outside.png"}},
    };
}
QJsonArray documentB()
{
    // The second item has no id, so it names an image but no media file. As shared.png is also in
    // A's document, deleting A's files must leave it while B uses the same folder.
    return QJsonArray{QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", B1}, {"img", "shared.png"}},
                      QJsonObject{{"type", "txt"}, {"stat", 1}, {"imgs", QJsonArray{"b.png"}}}};
}

// Makes the missing parent folders first, since opening a file for writing does not. An existing
// file is cut to the one byte, and a path through a link writes to the link's target.
void touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so no courses or
// widgets carry over. A test adds its rows first and then calls refresh(), which brings them to
// the screen.
class TestLibrary : public QObject
{
    Q_OBJECT
    SCourses *screen = nullptr;

    QStringList names() const
    {
        QStringList out;
        for (WCourse *c : screen->courses())
            out.append(c->name());
        return out;
    }
    // isHidden() tells whether the course itself was hidden; isVisible() would also be false
    // whenever a parent is not shown.
    QStringList visibleNames() const
    {
        QStringList out;
        for (WCourse *c : screen->courses())
            if (!c->isHidden())
                out.append(c->name());
        return out;
    }

private slots:
    void init()
    {
        // Dropped before it is opened, so that courses of the previous test cannot appear in the
        // lists compared here.
        TestEnv::dropDatabase();
        QVERIFY(TestEnv::openDatabase());
        QVERIFY(PackageRows::addImported(LID, "{}", "{}"));
        screen = new SCourses;
        screen->resize(350, 600);
    }
    void cleanup() { delete screen; }

    // A description sits directly under the course name: written as a
    // paragraph it is as high as the same line written bare.
    void descriptionSitsUnderTheName_data()
    {
        QTest::addColumn<QString>("desc");
        QTest::newRow("paragraph") << "<p>One line</p>";
        QTest::newRow("block") << "<div>One line</div>";
    }
    void descriptionSitsUnderTheName()
    {
        QFETCH(QString, desc);
        // The last-use values 2 and 1 put the bare text at index 0, where it serves as the measure
        // for the written one.
        addCourse(1, "Bare", "One line", 2);
        addCourse(2, "Written", desc, 1);
        QVERIFY(screen->refresh());
        const QList<WCourse *> courses = screen->courses();
        QCOMPARE(names(), QStringList({"Bare", "Written"}));
        // Both labels are asked for the same width, so the comparison does not depend on how the
        // screen has laid them out.
        const auto height = [](WCourse *c) { return c->findChild<QLabel *>("desc")->heightForWidth(300); };
        QCOMPARE(height(courses[1]), height(courses[0]));
        const QLabel *written = courses[1]->findChild<QLabel *>("desc");
        // Equal heights alone would also pass if both texts took two lines.
        QVERIFY(height(courses[0]) < 2 * written->fontMetrics().lineSpacing());   // one line
    }

    void emptyLibrary()
    {
        // The package from init() is present, so a package without courses still counts as an
        // empty library: refresh() returns false and the screen hides.
        QVERIFY(!screen->refresh());
        QVERIFY(screen->isHidden());
        QVERIFY(screen->courses().isEmpty());
    }

    void orderedByLastUse()
    {
        // Neither the order of adding nor the ids match the expected order, so only sorting by
        // last use, 3000, 2000, 1000, gives it.
        addCourse(1, "Old", "", 1000);
        addCourse(2, "New", "", 3000);
        addCourse(3, "Middle", "", 2000);
        QVERIFY(screen->refresh());
        QVERIFY(screen->isVisible());
        QCOMPARE(names(), QStringList({"New", "Middle", "Old"}));
    }

    void courseWithoutPackageNotListed()
    {
        addCourse(1, "Listed", "", 1);
        // No package row has this id. Its last use of 5 would place the course first, ahead of the
        // listed one with 1, if it were let through.
        QVERIFY(CourseRows::addImported(QByteArray::fromHex("ff0000000000000000000001"), cid(9), "{}", QString(), 5));
        QVERIFY(screen->refresh());
        QCOMPARE(names(), QStringList({"Listed"}));
    }

    void searchRawCaseSensitive_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("empty shows all") << "" << QStringList({"Algebra", "geometry basics"});
        QTest::newRow("lower word in a name") << "basics" << QStringList({"geometry basics"});
        // The name holds "Algebra" with a capital, and the match is exact, so no course is left.
        QTest::newRow("capital-only word not found") << "algebra" << QStringList();
        QTest::newRow("in a description") << "vectors" << QStringList({"Algebra"});
        // The filter is compared with the stored description, markup included: the reader sees
        // only "Shapes", yet "<b>" finds the course.
        QTest::newRow("inside HTML markup") << "<b>" << QStringList({"geometry basics"});
        QTest::newRow("tag name") << "span" << QStringList({"Algebra"});
    }
    void searchRawCaseSensitive()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, visible);
        addCourse(1, "Algebra", "<span>vectors</span>", 2);
        addCourse(2, "geometry basics", "<b>Shapes</b>", 1);
        QVERIFY(screen->refresh());
        // No name or description here contains an x, so this hides both courses, and the next
        // filter has to bring its matches back.
        screen->search("x");   // a previous filter is replaced, not combined
        screen->search(filter);
        QCOMPARE(visibleNames(), visible);
    }

    void longNameElidedWithToolTip()
    {
        // 22 characters 40 times make 880, far more than fits the 350 pixels set in init().
        const QString name = QString("Very long course name ").repeated(40);
        addCourse(1, name, "", 1);
        QVERIFY(screen->refresh());
        QLabel *label = screen->courses().at(0)->nameLabel();
        // The name stands between the direction isolates U+2068 and U+2069. The closing one must
        // survive the shortening and follow the ellipsis, or the isolate would stay open.
        QVERIFY(label->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
        // The tooltip is HTML, so it is turned back into plain text before it is compared with the
        // raw name.
        const QString tip = QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText();
        QVERIFY(tip.startsWith(QChar(0x2068) + name.left(SafeName::TOOLTIP_MAX_CHARS)));
    }

    // A course name or description that names a picture elsewhere loads
    // nothing: the name is plain text, the description reads pictures only
    // from the course's own data folder.
    void courseTextsLoadOnlyOwnPictures()
    {
        QTemporaryDir root;
        // The height of 100 pixels is the probe: a label that loaded the picture is at least that
        // high, one with only a line of text is lower.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(QDir(root.path()).mkpath("data"));
        QVERIFY(picture.save(root.filePath("data/pic.png")));
        QVERIFY(picture.save(root.filePath("outside.png")));
        const QString hostile = "<img src='" + root.filePath("outside.png") + "'>";
        addCourse(1, hostile, "<p>x" + hostile + "</p>", 2, root.path() + "/");
        addCourse(2, "own", "<p>x<img src='pic.png'></p>", 1, root.path() + "/");
        QVERIFY(screen->refresh());
        WCourse *bad = screen->courses().at(0);
        QCOMPARE(bad->nameLabel()->textFormat(), Qt::PlainText);
        QVERIFY(bad->nameLabel()->sizeHint().height() < 100);
        // The markup must come back as literal characters; a tooltip that took it for HTML would
        // have lost the tag here.
        QCOMPARE(QTextDocumentFragment::fromHtml(bad->nameLabel()->toolTip()).toPlainText(),
                 QChar(0x2068) + hostile + QChar(0x2069));
        QVERIFY(bad->findChild<QLabel *>("desc")->sizeHint().height() < 100);
        // The counterpart to the checks above: without it they would also pass if descriptions
        // never showed pictures at all.
        QVERIFY(screen->courses().at(1)->findChild<QLabel *>("desc")->sizeHint().height() >= 100);
    }

    void leftClickOpens()
    {
        addCourse(7, "A", "", 1);
        QVERIFY(screen->refresh());
        // A spy records only what is sent after it is made, so it has to exist before the click.
        QSignalSpy open(screen, &SCourses::OpenCourse);
        QTest::mouseClick(screen->courses().at(0), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.at(0).at(0).toByteArray(), LID);
        QCOMPARE(open.at(0).at(1).toByteArray(), cid(7));
    }

    void pageAddresses()
    {
        Hosts::set("svc.test", "cdn.test", "site.test");
        addCourse(7, "A", "", 1);
        QVERIFY(screen->refresh());
        WCourse *c = screen->courses().at(0);
        QCOMPARE(c->supportUrl(), QString("https://site.test/5a0000000000000000000001/000000000000000000000007"));
        // The middle part is the "cdn" value that addCourse() writes to the header. The course id
        // follows the "#", so a browser keeps it and does not send it to the server.
        QCOMPARE(c->downloadUrl(), QString("https://site.test/5a0000000000000000000001/"
                                           "0123456789abcdef0123456789abcdef/#000000000000000000000007"));
    }

    void changeStorageWithoutRefresh()
    {
        addCourse(1, "A", "", 1, "/old/place/");
        QVERIFY(screen->refresh());
        WCourse *c = screen->courses().at(0);
        const QString chosen = TestEnv::root() + "/new place";
        c->setPath(chosen);
        // The chosen folder comes without a final slash and is kept with one. The row in the
        // database must change at once too, as no refresh() follows.
        QCOMPARE(c->path(), chosen + "/");
        QCOMPARE(CourseRows::all().value(0).path, chosen + "/");
    }

    void deleteCourseKeepsFiles()
    {
        const QString folder = TestEnv::root() + "/keep/";
        touch(folder + "000000000000000000000001.lumo");
        addCourse(1, "Gone", "", 2, folder);
        addCourse(2, "Stays", "", 1);
        QVERIFY(screen->refresh());
        QSignalSpy changed(screen, &SCourses::Changed);
        screen->courses().at(0)->deleteCourse();
        // wait() sees only signals sent after it starts, so Changed has to come from the event
        // loop, once deleteCourse() has returned.
        QVERIFY(changed.wait(1000));
        QVERIFY(screen->refresh());
        QCOMPARE(names(), QStringList({"Stays"}));
        QVERIFY(QFile::exists(folder + "000000000000000000000001.lumo"));
    }

    // "Delete Files" removes only what the course's stored document names:
    // its media files and images, then "data" and the folder when empty.
    // <F> is the course folder, <O> a folder outside it, <C> the current folder.
    void deleteFilesOnlyOwn_data()
    {
        QTest::addColumn<QString>("stored");      // the course's stored path
        QTest::addColumn<QString>("otherPath");   // course B's stored path, "" when absent
        QTest::addColumn<QString>("dataLink");    // "data" is a link to this folder, "" when not
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("refused");
        // The names come from each place a course can hold them: item ids, with and without the
        // "L" ending, an item's image, a question's image, and the header's own image.
        const QStringList own{"<F>/" + A1 + ".lumo", "<F>/" + A1 + "L.lumo", "<F>/" + A2 + ".lumo",
                              "<F>/data/a.png", "<F>/data/q.png", "<F>/data/head.png"};
        // Near misses: the same id in upper case, an added ending, an id the document does not
        // name, the right name in a subfolder, and files deeper in "data" or outside it.
        const QStringList foreign{"<F>/notes.txt", "<F>/" + A1.toUpper() + ".lumo", "<F>/" + A1 + ".lumo.bak",
                                  "<F>/0c0000000000000000000009.lumo", "<F>/other/" + A1 + ".lumo",
                                  "<F>/data/thesis/chapter1.tex", "<F>/outside.png", "<O>/outside.png"};
        const QStringList ofB{"<F>/" + B1 + ".lumo", "<F>/data/b.png", "<F>/data/shared.png"};
        QTest::newRow("course alone") << "<F>/" << "" << "" << own + QStringList{"<F>/data/shared.png"}
                                      << QStringList() << false;
        QTest::newRow("foreign files kept") << "<F>/" << "" << "" << own << foreign << false;
        // B's path lacks the final slash that A's has, so the two must be recognised as one folder
        // despite different text.
        QTest::newRow("two courses in one folder") << "<F>/" << "<F>" << "" << own << ofB << false;
        // The link leads to the same folder under another name, which comparing the path texts
        // would miss; B's files and the shared image would then be lost.
        QTest::newRow("two courses, one through a link") << "<F>/" << "<L>/" << "" << own << ofB << false;
        // The refusal covers everything: the video directly in the course folder stays as well,
        // not just what lies behind the link.
        QTest::newRow("data is a link") << "<F>/" << "" << "<O>" << QStringList()
                                        << QStringList{"<F>/" + A1 + ".lumo", "<O>/a.png", "<O>/thesis/chapter1.tex"}
                                        << true;
        // An empty path would resolve to the current folder, so files with A's names are laid
        // there to show any deletion.
        QTest::newRow("empty stored path") << "" << "" << "" << QStringList()
                                           << QStringList{"<C>/" + A1 + ".lumo", "<C>/data/a.png"} << true;
        QTest::newRow("relative stored path") << "rel/" << "" << "" << QStringList()
                                              << QStringList{"<C>/rel/" + A1 + ".lumo", "<C>/rel/data/a.png"} << true;
        QTest::newRow("media file is a link") << "<F>/" << "" << "" << QStringList{"<F>/data/a.png"}
                                              << QStringList{"<O>/target.lumo"} << false;
    }
    void deleteFilesOnlyOwn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, otherPath);
        QFETCH(QString, dataLink);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        QFETCH(bool, refused);
        const QString root = TestEnv::root() + "/delete";
        // The data rows share this root, so links and files left by the previous row have to go
        // first.
        QDir(root).removeRecursively();
        const QString folder = root + "/folder", current = root + "/current";
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(current) && QDir().mkpath(root + "/out"));
        QVERIFY(QFile::link(folder, root + "/link"));
        // Takes its argument by value because replace() changes the string in place, and the lists
        // are expanded again for the checks.
        auto expand = [&](QString p) {
            return p.replace("<F>", folder).replace("<O>", root + "/out").replace("<C>", current)
                .replace("<L>", root + "/link");
        };
        if (!dataLink.isEmpty())
            QVERIFY(QFile::link(expand(dataLink), folder + "/data"));
        if (QTest::currentDataTag() == QByteArray("media file is a link")) {
            touch(root + "/out/target.lumo");
            QVERIFY(QFile::link(root + "/out/target.lumo", folder + "/" + A1 + ".lumo"));
        }
        for (const QString &f : gone + kept)
            touch(expand(f));
        // The current folder is moved into the test's own tree, so that empty and relative paths
        // resolve to the files laid out for them.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current));
        addCourse(1, "A", "", 2, expand(stored), documentA(), "head.png");
        if (!otherPath.isEmpty())
            addCourse(2, "B", "", 1, expand(otherPath), documentB());
        QVERIFY(screen->refresh());
        WCourse *a = screen->courses().at(0);
        QCOMPARE(a->name(), QString("A"));
        const bool done = a->deleteFiles();
        // Put back before the results are compared, since a failed comparison leaves the function
        // at once.
        QDir::setCurrent(previous);
        QCOMPARE(done, !refused);
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(expand(f)), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFileInfo::exists(expand(f)), qPrintable(f));
        // The folder may vanish only when nothing in it had to stay, as in "course alone"; one
        // kept file, a second course or a refusal means it must still exist.
        const bool emptied = !refused && kept.isEmpty() && otherPath.isEmpty();
        QCOMPARE(QFileInfo::exists(folder), !emptied);
        if (refused) {   // the user is told why nothing happened
            QWidget *dialog = nullptr;
            // The dialog does not block deleteFiles(), which has already returned, so it is polled
            // for while events run. It is then closed, as an open modal window would keep input
            // from other windows.
            QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
            dialog->close();
            dialog->deleteLater();
        }
        QCOMPARE(screen->courses().size(), otherPath.isEmpty() ? 1 : 2);   // courses stay in the library
    }

    void changeStorageRefusesUnusableFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "courses/a";
        // Without a leading slash this is a relative path here, whatever it looks like.
        QTest::newRow("Windows-style") << "C:\\Courses\\a";
        // Absolute, so a check for a leading slash alone would accept it, although it leads to
        // /etc.
        QTest::newRow("parent parts") << "/home/u/../../etc";
    }
    void changeStorageRefusesUnusableFolder()
    {
        QFETCH(QString, chosen);
        addCourse(1, "A", "", 1, "/old/place/");
        QVERIFY(screen->refresh());
        WCourse *c = screen->courses().at(0);
        // A refusal must leave both copies of the path, the widget's and the database's, as they
        // were.
        QVERIFY(!c->setPath(chosen));
        QCOMPARE(c->path(), QString("/old/place/"));
        QCOMPARE(CourseRows::all().value(0).path, QString("/old/place/"));
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
        dialog->close();
        dialog->deleteLater();
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included below
// for the program to link.
KV_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
