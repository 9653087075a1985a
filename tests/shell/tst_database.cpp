// The local database: schema creation, version marker, the one-time import of an
// older file, and files that cannot be used.
#include "shell/Database.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString dbFolder() { return Database::folder(); }

void clearFolder()
{
    TestEnv::dropDatabase();
    QDir dir(dbFolder());
    for (const QString &f : dir.entryList(QDir::Files))
        dir.remove(f);
}

// Writes an older-format database file "kv.db" with the given packages and courses.
void writeOlder(const QList<QByteArray> &lids, const QList<QStringList> &courses)
{
    QDir().mkpath(dbFolder());
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "writer");
        old.setDatabaseName(QDir(dbFolder()).filePath("kv.db"));
        QVERIFY(old.open());
        QSqlQuery q(old);
        QVERIFY(q.exec("CREATE TABLE packages (lid BLOB PRIMARY KEY, user BLOB, info TEXT)"));
        QVERIFY(q.exec("CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                       "sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))"));
        for (const QByteArray &lid : lids) {
            q.prepare("INSERT INTO packages (lid, user, info) VALUES (?, '{}', '{}')");
            q.addBindValue(lid);
            QVERIFY(q.exec());
        }
        for (const QStringList &c : courses) {
            q.prepare("INSERT INTO courses (lid, cid, data, info, path, sync, last) VALUES (?, ?, 'x', ?, ?, 7, 9)");
            q.addBindValue(c[0].toLatin1());
            q.addBindValue(c[1].toLatin1());
            q.addBindValue(c[2]);
            q.addBindValue(c[3]);
            QVERIFY(q.exec());
        }
        old.close();
    }
    QSqlDatabase::removeDatabase("writer");
}

int count(const QString &sql)
{
    QSqlQuery q(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

QStringList renamedOlderFiles()
{
    return QDir(dbFolder()).entryList({"kv4@*.db"}, QDir::Files);
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearFolder(); }

    void firstStartCreatesSchema()
    {
        QVERIFY(Database::open());
        for (const char *table : {"packages", "courses", "downloads", "uploads", "metas", "configs"})
            QCOMPARE(count(QString("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='%1'").arg(table)), 1);
        QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='uniq'"), 1);
        QSqlQuery q("SELECT val FROM configs WHERE key='ver'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), QByteArray("1"));
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
        QVERIFY(renamedOlderFiles().isEmpty());
        // The unique index refuses a second row for the same media and variant.
        QSqlQuery ins;
        QVERIFY(ins.exec("INSERT INTO downloads (lid, cid, mid, low) VALUES ('a', 'b', 'c', 0)"));
        QVERIFY(!ins.exec("INSERT INTO downloads (lid, cid, mid, low) VALUES ('a', 'b', 'c', 0)"));
    }

    void olderFileIsImportedOnceAndRenamed()
    {
        writeOlder({"L1", "L2"}, {{"L1", "C1", "{\"name\":\"A\"}", "/p/a"}, {"L2", "C2", "{\"name\":\"B\"}", "/p/b"}});
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM packages"), 2);
        QSqlQuery q("SELECT lid, cid, info, path, data, sync, star, last FROM courses ORDER BY cid");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), QByteArray("L1"));
        QCOMPARE(q.value(1).toByteArray(), QByteArray("C1"));
        QCOMPARE(q.value(2).toString(), QString("{\"name\":\"A\"}"));
        QCOMPARE(q.value(3).toString(), QString("/p/a"));
        for (int col = 4; col < 8; ++col)
            QVERIFY2(q.value(col).isNull(), qPrintable(q.record().fieldName(col)));
        QVERIFY(q.next());
        QVERIFY(!QFile::exists(QDir(dbFolder()).filePath("kv.db")));
        const QStringList renamed = renamedOlderFiles();
        QCOMPARE(renamed.size(), 1);
        const QDateTime stamp = QDateTime::fromString(renamed.first().mid(4, 16), "yyyy-MM-dd-hh-mm");
        QVERIFY(stamp.isValid());
        QVERIFY(qAbs(stamp.secsTo(before)) < 120);
    }

    void importAgainKeepsExistingRows()
    {
        QVERIFY(Database::open());
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO courses (lid, cid, info, path) VALUES (CAST('L1' AS BLOB), CAST('C1' AS BLOB), 'mine', '/kept')"));
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        writeOlder({"L1"}, {{"L1", "C1", "theirs", "/old"}, {"L1", "C9", "new", "/new"}});
        QVERIFY(Database::open());
        QSqlQuery check("SELECT info, path FROM courses WHERE cid=CAST('C1' AS BLOB)");
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QString("mine"));
        QCOMPARE(check.value(1).toString(), QString("/kept"));
        QCOMPARE(count("SELECT count(*) FROM courses"), 2);
    }

    void newerVersionIsUsedAsIs()
    {
        QVERIFY(Database::open());
        QSqlQuery q;
        QVERIFY(q.exec("UPDATE configs SET val='2' WHERE key='ver'"));
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        writeOlder({"L1"}, {{"L1", "C1", "x", "/x"}});
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
    }

    void corruptOlderFileIsSkippedAndLeft()
    {
        QDir().mkpath(dbFolder());
        QFile f(QDir(dbFolder()).filePath("kv.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'z'));
        f.close();
        QVERIFY(Database::open());
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
        QVERIFY(renamedOlderFiles().isEmpty());
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
    }

    void fileThatIsNoDatabaseFails()
    {
        QDir().mkpath(dbFolder());
        QFile f(QDir(dbFolder()).filePath("kv5.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, only text that is long enough to have a header");
        f.close();
        QVERIFY(!Database::open());
    }

    void showErrorOnlyForFailedQueries()
    {
        QVERIFY(Database::open());
        QSqlQuery good;
        QVERIFY(good.exec("SELECT 1"));
        QVERIFY(!Database::showError(good));
        QSqlQuery bad;
        QVERIFY(!bad.exec("SELECT * FROM nowhere"));
        QVERIFY(Database::showError(bad));
        // The dialog is shown without blocking and carries the reset button.
        QWidget *dialog = QApplication::activeModalWidget();
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
        QVERIFY(dialog->findChild<QPushButton *>());
        dialog->close();
        dialog->deleteLater();
    }
};

KV_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
