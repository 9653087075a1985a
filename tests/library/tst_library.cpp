// The course library screen: order, search on raw strings, storage location,
// deleting a course or its files, the empty library, opening by click.
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSqlQuery>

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
        addCourse(1, "Bare", "One line", 2);
        addCourse(2, "Written", desc, 1);
        QVERIFY(screen->refresh());
        const QList<WCourse *> courses = screen->courses();
        QCOMPARE(names(), QStringList({"Bare", "Written"}));
        const auto height = [](WCourse *c) { return c->findChild<QLabel *>("desc")->heightForWidth(300); };
        QCOMPARE(height(courses[1]), height(courses[0]));
        const QLabel *written = courses[1]->findChild<QLabel *>("desc");
        QVERIFY(height(courses[0]) < 2 * written->fontMetrics().lineSpacing());   // one line
    }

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
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(label->toolTip(), name);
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
