// The course library screen: order, search on raw strings, storage location,
// deleting a course or its files, the empty library, opening by click.
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "shell/Hosts.h"
#include "shell/SafeName.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace {
const QByteArray LID = QByteArray::fromHex("5a0000000000000000000001");

QByteArray cid(int n) { return QByteArray::fromHex(QByteArray::number(n).rightJustified(24, '0')); }

void addCourse(int n, const QString &name, const QString &desc, qint64 last, const QString &path = QString())
{
    QSqlQuery q;
    q.prepare("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)");
    q.addBindValue(LID);
    q.addBindValue(cid(n));
    const QJsonObject info{{"name", name}, {"desc", desc}, {"cdn", "0123456789abcdef0123456789abcdef"}};
    q.addBindValue(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    q.addBindValue(path);
    q.addBindValue(last);
    QVERIFY(q.exec());
}

void touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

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
        TestEnv::dropDatabase();
        QVERIFY(TestEnv::openDatabase());
        QSqlQuery q;
        q.prepare("INSERT INTO packages (lid, user, info) VALUES (?, '{}', '{}')");
        q.addBindValue(LID);
        QVERIFY(q.exec());
        screen = new SCourses;
        screen->resize(350, 600);
    }
    void cleanup() { delete screen; }

    void emptyLibrary()
    {
        QVERIFY(!screen->refresh());
        QVERIFY(screen->isHidden());
        QVERIFY(screen->courses().isEmpty());
    }

    void orderedByLastUse()
    {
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
        QSqlQuery q;
        q.prepare("INSERT INTO courses (lid, cid, info, last) VALUES (?, ?, '{}', 5)");
        q.addBindValue(QByteArray::fromHex("ff0000000000000000000001"));
        q.addBindValue(cid(9));
        QVERIFY(q.exec());
        QVERIFY(screen->refresh());
        QCOMPARE(names(), QStringList({"Listed"}));
    }

    void searchRawCaseSensitive_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("empty shows all") << "" << QStringList({"Algebra", "geometry basics"});
        QTest::newRow("lower word in a name") << "basics" << QStringList({"geometry basics"});
        QTest::newRow("capital-only word not found") << "algebra" << QStringList();
        QTest::newRow("in a description") << "vectors" << QStringList({"Algebra"});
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
        screen->search("x");   // a previous filter is replaced, not combined
        screen->search(filter);
        QCOMPARE(visibleNames(), visible);
    }

    void longNameElidedWithToolTip()
    {
        const QString name = QString("Very long course name ").repeated(40);
        addCourse(1, name, "", 1);
        QVERIFY(screen->refresh());
        QLabel *label = screen->courses().at(0)->nameLabel();
        QVERIFY(label->text().endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
        const QString tip = QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText();
        QVERIFY(tip.startsWith(QChar(0x2068) + name.left(SafeName::TOOLTIP_MAX_CHARS)));
    }

    // A course name or description that names a picture elsewhere loads
    // nothing: the name is plain text, the description reads pictures only
    // from the course's own data folder.
    void courseTextsLoadOnlyOwnPictures()
    {
        QTemporaryDir root;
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
        QCOMPARE(QTextDocumentFragment::fromHtml(bad->nameLabel()->toolTip()).toPlainText(),
                 QChar(0x2068) + hostile + QChar(0x2069));
        QVERIFY(bad->findChild<QLabel *>("desc")->sizeHint().height() < 100);
        QVERIFY(screen->courses().at(1)->findChild<QLabel *>("desc")->sizeHint().height() >= 100);
    }

    void leftClickOpens()
    {
        addCourse(7, "A", "", 1);
        QVERIFY(screen->refresh());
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
        QCOMPARE(c->path(), chosen + "/");
        QSqlQuery q("SELECT path FROM courses");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), chosen + "/");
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
        QVERIFY(changed.wait(1000));
        QVERIFY(screen->refresh());
        QCOMPARE(names(), QStringList({"Stays"}));
        QVERIFY(QFile::exists(folder + "000000000000000000000001.lumo"));
    }

    void deleteFilesKeepsForeignFiles()
    {
        const QString folder = TestEnv::root() + "/mixed/";
        const QStringList own{"0123456789abcdef01234567.lumo", "0123456789abcdef01234567L.lumo", "data/a.png",
                              "data/sub/b.png"};
        const QStringList foreign{"notes.txt", "0123456789ABCDEF01234567.lumo", "0123456789abcdef01234567.lumo.bak",
                                  "short.lumo", "other/0123456789abcdef01234567.lumo"};
        for (const QString &f : own + foreign)
            touch(folder + f);
        addCourse(1, "A", "", 1, folder);
        QVERIFY(screen->refresh());
        screen->courses().at(0)->deleteFiles();
        for (const QString &f : own)
            QVERIFY2(!QFile::exists(folder + f), qPrintable(f));
        QVERIFY(!QDir(folder + "data").exists());
        for (const QString &f : foreign)
            QVERIFY2(QFile::exists(folder + f), qPrintable(f));
    }

    void deleteFilesRemovesEmptiedFolder()
    {
        const QString folder = TestEnv::root() + "/own/";
        touch(folder + "0123456789abcdef01234567.lumo");
        touch(folder + "data/a.png");
        addCourse(1, "A", "", 1, folder);
        QVERIFY(screen->refresh());
        screen->courses().at(0)->deleteFiles();
        QVERIFY(!QDir(folder).exists());
        QCOMPARE(screen->courses().size(), 1);   // the course stays in the library
    }
};

KV_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
