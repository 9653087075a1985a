// The local database: schema creation, version marker, the one-time import of an
// older file (also a hostile one), and files that cannot be used.
#include "shell/Database.h"
#include "shell/DownloadRows.h"
#include "shell/UploadRows.h"
#include "shell/SafePath.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString dbFolder() { return Database::folder(); }

// The connection goes first, because a database file removed under an open connection would stay
// in use by it. Only files directly in the folder are removed, not sub folders.
void clearFolder()
{
    TestEnv::dropDatabase();
    QDir dir(dbFolder());
    for (const QString &f : dir.entryList(QDir::Files))
        dir.remove(f);
}

// A 12-byte identifier made from a short tag.
QByteArray id(const QByteArray &tag) { return tag.leftJustified(12, '.'); }

// Both texts are shared by the tests that build an older file. The courses table has columns such
// as data, sync and last whose values the import does not carry over.
const char *const OLDER_PACKAGES = "CREATE TABLE packages (lid BLOB PRIMARY KEY, user BLOB, info TEXT)";
const char *const OLDER_COURSES = "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, "
                                  "sync INTEGER, star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))";

// Runs statements on an older-format database file "kv.db" (created when missing).
void runOnOlder(const QStringList &statements)
{
    QDir().mkpath(dbFolder());
    {
        // The named connection leaves the program's default one alone. The inner block makes the
        // database and query objects go out of scope before removeDatabase(), which otherwise
        // warns that the connection is still in use.
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "writer");
        old.setDatabaseName(QDir(dbFolder()).filePath("kv.db"));
        QVERIFY(old.open());
        QSqlQuery q(old);
        // Statements come as a list because Qt's SQLite driver runs only one statement per exec().
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        old.close();
    }
    QSqlDatabase::removeDatabase("writer");
}

// Writes an older-format database file "kv.db" with the given packages and
// courses (lid, cid, info, path; ids as given, use id() for 12-byte ones).
void writeOlder(const QList<QByteArray> &lids, const QList<QStringList> &courses)
{
    QDir().mkpath(dbFolder());
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "writer");
        old.setDatabaseName(QDir(dbFolder()).filePath("kv.db"));
        QVERIFY(old.open());
        QSqlQuery q(old);
        QVERIFY(q.exec(OLDER_PACKAGES));
        QVERIFY(q.exec(OLDER_COURSES));
        for (const QByteArray &lid : lids) {
            q.prepare("INSERT INTO packages (lid, user, info) VALUES (?, '{}', '{}')");
            q.addBindValue(lid);
            QVERIFY(q.exec());
        }
        for (const QStringList &c : courses) {
            // data, sync and last get real values on purpose: the import test can then tell a
            // column that was left behind from one that was empty from the start.
            q.prepare("INSERT INTO courses (lid, cid, data, info, path, sync, last) VALUES (?, ?, 'x', ?, ?, 7, 9)");
            // The ids travel as QString inside the list. Turning them back into bytes stores them
            // as BLOB, which matters because SQLite never treats a text and a blob as equal.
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

// Runs on the default connection, so Database::open() must have succeeded before. A failed
// statement or a result without rows gives -1, which cannot be taken for a real count of 0.
int count(const QString &sql)
{
    QSqlQuery q(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// An imported file is renamed to "kv4@", a time stamp and ".db"; an empty list therefore means
// that no import was completed.
QStringList renamedOlderFiles()
{
    return QDir(dbFolder()).entryList({"kv4@*.db"}, QDir::Files);
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and again before each data row, so every case starts
    // without database files.
    void init() { clearFolder(); }

    void firstStartCreatesSchema()
    {
        QVERIFY(Database::open());
        // sqlite_master is SQLite's own list of tables and indexes, so this looks at the file's
        // real schema.
        for (const char *table : {"packages", "courses", "downloads", "uploads", "metas", "configs"})
            QCOMPARE(count(QString("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='%1'").arg(table)), 1);
        QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='uniq'"), 1);
        // The version marker is an ordinary row in configs. Later opens read it to decide whether
        // to create the schema and import.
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
        writeOlder({id("L1"), id("L2")}, {{id("L1"), id("C1"), "{\"name\":\"A\"}", "/p/a"},
                                          {id("L2"), id("C2"), "{\"name\":\"B\"}", "/p/b"}});
        // Taken before opening, because the import puts the current time into the new file name.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM packages"), 2);
        QSqlQuery q("SELECT lid, cid, info, path, data, sync, star, last FROM courses ORDER BY cid");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toByteArray(), id("L1"));
        QCOMPARE(q.value(1).toByteArray(), id("C1"));
        QCOMPARE(q.value(2).toString(), QString("{\"name\":\"A\"}"));
        QCOMPARE(q.value(3).toString(), QString("/p/a"));
        // Columns 4 to 7 are data, sync, star and last. They must be NULL although the older file
        // had 'x', 7 and 9 in three of them: only ids, info and path are carried over.
        for (int col = 4; col < 8; ++col)
            QVERIFY2(q.value(col).isNull(), qPrintable(q.record().fieldName(col)));
        QVERIFY(q.next());
        QVERIFY(!QFile::exists(QDir(dbFolder()).filePath("kv.db")));
        const QStringList renamed = renamedOlderFiles();
        QCOMPARE(renamed.size(), 1);
        // "kv4@" takes the first 4 characters, and the stamp "yyyy-MM-dd-hh-mm" is exactly 16
        // long.
        const QDateTime stamp = QDateTime::fromString(renamed.first().mid(4, 16), "yyyy-MM-dd-hh-mm");
        QVERIFY(stamp.isValid());
        // The stamp has no seconds, so it can lie up to a minute before the time noted above.
        // Hence the absolute difference and a margin of two minutes.
        QVERIFY(qAbs(stamp.secsTo(before)) < 120);
    }

    void importAgainKeepsExistingRows()
    {
        // This first open creates the current file at version 1 with no older file around; the
        // older one appears only later.
        QVERIFY(Database::open());
        QSqlQuery q;
        q.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, 'mine', '/kept')");
        q.addBindValue(id("L1"));
        q.addBindValue(id("C1"));
        QVERIFY(q.exec());
        {
            // The default connection is closed so that the next open() starts afresh, as after a
            // restart. The block ends the local handle's life before that.
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        // C1 clashes with the row already there, while C9 is new.
        writeOlder({id("L1")}, {{id("L1"), id("C1"), "theirs", "/old"}, {id("L1"), id("C9"), "new", "/new"}});
        // A file already at version 1 still imports an older file that turns up beside it.
        QVERIFY(Database::open());
        QSqlQuery check;
        check.prepare("SELECT info, path FROM courses WHERE cid=?");
        check.addBindValue(id("C1"));
        QVERIFY(check.exec());
        QVERIFY(check.next());
        QCOMPARE(check.value(0).toString(), QString("mine"));
        QCOMPARE(check.value(1).toString(), QString("/kept"));
        // The kept C1 and the added C9. On a clash the existing row wins with both its columns, so
        // nothing is overwritten or mixed.
        QCOMPARE(count("SELECT count(*) FROM courses"), 2);
    }

    void newerVersionIsUsedAsIs()
    {
        QVERIFY(Database::open());
        QSqlQuery q;
        // Version 2 stands for a file written by a later program.
        QVERIFY(q.exec("UPDATE configs SET val='2' WHERE key='ver'"));
        {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        writeOlder({id("L1")}, {{id("L1"), id("C1"), "x", "/x"}});
        // Opening succeeds, but the import is not tried: no row arrives and the older file keeps
        // its name.
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
    }

    void corruptOlderFileIsSkippedAndLeft()
    {
        QDir().mkpath(dbFolder());
        QFile f(QDir(dbFolder()).filePath("kv.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of "z" have no SQLite header, so the file exists but cannot be read as a
        // database.
        f.write(QByteArray(4096, 'z'));
        f.close();
        // A bad older file must not keep the program from starting; it goes on with an empty
        // database of its own.
        QVERIFY(Database::open());
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
        QVERIFY(renamedOlderFiles().isEmpty());
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
    }

    void fileThatIsNoDatabaseFails()
    {
        QDir().mkpath(dbFolder());
        // "kv5.db" is the current file, not the older "kv.db". Here there is nothing to fall back
        // on, so open() has to report failure.
        QFile f(QDir(dbFolder()).filePath("kv5.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database, only text that is long enough to have a header");
        f.close();
        QVERIFY(!Database::open());
    }

    // Version markers that read as 0 create the schema and import, as a
    // missing marker does; the file then carries version 1.
    void versionZeroCreatesAndImports_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::newRow("zero") << "0";
        QTest::newRow("not a number") << "x";
        QTest::newRow("empty") << "";
    }
    void versionZeroCreatesAndImports()
    {
        QFETCH(QString, marker);
        // The first open makes a complete file, which is then altered to look like one with an
        // unusable marker.
        QVERIFY(Database::open());
        {
            QSqlQuery q;
            q.prepare("UPDATE configs SET val=? WHERE key='ver'");
            q.addBindValue(marker.toUtf8());
            QVERIFY(q.exec());
            // With one table gone, its return shows that the schema step really ran again, and
            // that it copes with the other tables still being there.
            QVERIFY(q.exec("DROP TABLE metas"));
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
        }
        writeOlder({id("L1")}, {{id("L1"), id("C1"), "x", "/x"}});
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='metas'"), 1);
        QCOMPARE(count("SELECT count(*) FROM courses"), 1);
        QSqlQuery q("SELECT val FROM configs WHERE key='ver'");
        QVERIFY(q.next());
        // The marker is replaced by 1, so the next start no longer takes the file for a new one.
        QCOMPARE(q.value(0).toByteArray(), QByteArray("1"));
        QCOMPARE(renamedOlderFiles().size(), 1);
    }

    // Tables that are not the file's own data are not read at all (a recursive
    // view would never end); the file stays where it is.
    void olderFileWithoutRealTables_data()
    {
        QTest::addColumn<QStringList>("schema");
        // The recursion has no LIMIT, so a SELECT on a view built from it never runs out of rows.
        // An import that read it would hang the test instead of failing it.
        const QString endless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";
        // The view offers the expected name and columns. Only its kind in the schema, view instead
        // of table, tells it apart, so a check of column names alone would let it through.
        QTest::newRow("packages a recursive view")
            << QStringList{OLDER_COURSES, "CREATE VIEW packages AS " + endless
                                              + "SELECT randomblob(12) AS lid, NULL AS user, NULL AS info FROM r"};
        QTest::newRow("courses a recursive view")
            << QStringList{OLDER_PACKAGES, "CREATE VIEW courses AS " + endless
                                               + "SELECT randomblob(12) AS lid, randomblob(12) AS cid, '{}' AS info, "
                                                 "'/p/' AS path FROM r"};
        // A virtual column is computed when it is read: each row's path would become a text of
        // 100000000 characters from a tiny file. The table is real, so the columns have to be
        // checked too.
        QTest::newRow("generated column")
            << QStringList{OLDER_PACKAGES,
                           "CREATE TABLE courses (lid BLOB, cid BLOB, info TEXT, "
                           "path TEXT GENERATED ALWAYS AS (printf('%.*c', 100000000, 'x')) VIRTUAL)",
                           "INSERT INTO courses (lid, cid, info) VALUES (randomblob(12), randomblob(12), '{}')"};
        // Both tables are required; a good packages table alone does not lead to an import.
        QTest::newRow("courses missing") << QStringList{OLDER_PACKAGES};
    }
    void olderFileWithoutRealTables()
    {
        QFETCH(QStringList, schema);
        runOnOlder(schema);
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM packages"), 0);
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
        // The file still having its old name shows that it was refused, not imported with zero
        // rows, since a completed import renames it.
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
        QVERIFY(renamedOlderFiles().isEmpty());
    }

    // Rows whose ids are not 12 bytes are skipped; a course whose stored
    // folder is not a usable absolute path gets its own default folder.
    void olderRowsChecked_data()
    {
        QTest::addColumn<QByteArray>("lid");
        QTest::addColumn<QByteArray>("cid");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("defaultFolder");
        // Stands before the rows with the same two ids that create the default folder, because
        // this one expects that folder not to exist.
        QTest::newRow("absolute path kept") << id("L") << id("C") << "/courses/c/" << true << false;
        QTest::newRow("empty path") << id("L") << id("C") << QString("") << true << true;
        // A null QString is bound as SQL NULL, unlike the empty but non-null text in the row
        // above. Both lead to the default folder.
        QTest::newRow("no path (NULL)") << id("L") << id("C") << QString() << true << true;
        QTest::newRow("relative path") << id("L") << id("C") << "courses/c/" << true << true;
        // Starts with a drive letter instead of a slash, so it is not absolute on this platform.
        QTest::newRow("Windows path") << id("L") << id("C") << "C:\\Users\\u\\Kestrova\\c\\" << true << true;
        // Absolute, but refused because of its ".." parts.
        QTest::newRow("parent parts") << id("L") << id("C") << "/home/u/../../etc/" << true << true;
        QTest::newRow("short lid") << QByteArray("L1") << id("C") << "/courses/c/" << false << false;
        QTest::newRow("short cid") << id("L") << QByteArray("C1") << "/courses/c/" << false << false;
        // 13 bytes: the length must be exactly 12, not at least 12.
        QTest::newRow("long cid") << id("L") << id("C") + "x" << "/courses/c/" << false << false;
    }
    void olderRowsChecked()
    {
        QFETCH(QByteArray, lid);
        QFETCH(QByteArray, cid);
        QFETCH(QString, path);
        QFETCH(bool, imported);
        QFETCH(bool, defaultFolder);
        runOnOlder({OLDER_PACKAGES, OLDER_COURSES});
        {
            // Written by hand instead of through writeOlder(), because the path has to be able to
            // be NULL and the ids must reach the file as the given bytes.
            QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "rows");
            old.setDatabaseName(QDir(dbFolder()).filePath("kv.db"));
            QVERIFY(old.open());
            QSqlQuery q(old);
            q.prepare("INSERT INTO packages (lid) VALUES (?)");
            q.addBindValue(lid);
            QVERIFY(q.exec());
            q.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, '{}', ?)");
            q.addBindValue(lid);
            q.addBindValue(cid);
            q.addBindValue(path);
            QVERIFY(q.exec());
            old.close();
        }
        QSqlDatabase::removeDatabase("rows");
        QVERIFY(Database::open());
        // A package is judged by its own id alone. With a bad cid the package still arrives and
        // only the course is skipped.
        QCOMPARE(count("SELECT count(*) FROM packages"), lid.size() == 12 ? 1 : 0);
        QSqlQuery q("SELECT path FROM courses");
        QCOMPARE(q.next(), imported);
        if (!imported)
            return;
        // The default folder is built from the two ids in hex, one level each, below the storage
        // root.
        const QString folder = SafePath::storageRoot() + '/' + lid.toHex() + '/' + cid.toHex() + '/';
        QCOMPARE(q.value(0).toString(), defaultFolder ? folder : path);
        // The default folder is also created during the import. When the stored path is kept, no
        // default folder appears beside it.
        QCOMPARE(QDir(folder).exists(), defaultFolder);
    }

    void olderRowsCapped()
    {
        // The LIMIT ends the recursion, so r yields the numbers 1 to %1, one row each.
        const QString rows = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT %1) ";
        // Five more than the limit, enough to show that the surplus is cut off and not the whole
        // import refused.
        const int over = Database::MAX_IMPORT_ROWS + 5;
        runOnOlder({OLDER_PACKAGES, OLDER_COURSES,
                    rows.arg(over) + "INSERT INTO packages (lid) SELECT randomblob(12) FROM r",
                    rows.arg(over) + "INSERT INTO courses (lid, cid, info, path) "
                                     "SELECT randomblob(12), randomblob(12), '{}', '/p/' FROM r"});
        QVERIFY(Database::open());
        // The limit holds for each table separately, so the packages do not use up the share of
        // the courses.
        QCOMPARE(count("SELECT count(*) FROM packages"), Database::MAX_IMPORT_ROWS);
        QCOMPARE(count("SELECT count(*) FROM courses"), Database::MAX_IMPORT_ROWS);
        // A capped import counts as complete: the file is renamed, and the rows beyond the limit
        // are not fetched at a later start.
        QCOMPARE(renamedOlderFiles().size(), 1);
    }

    // The import is one transaction: a file that fails part way through
    // imports nothing and is left for the next start.
    void olderFileFailingMidwayImportsNothing()
    {
        const QString rows = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 2000) ";
        // No key index: the table's pages are the last ones of the file.
        runOnOlder({"PRAGMA page_size = 4096", OLDER_PACKAGES,
                    "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT)",
                    "INSERT INTO packages (lid) VALUES (randomblob(12))",
                    rows + "INSERT INTO courses (lid, cid, info, path) "
                           "SELECT randomblob(12), randomblob(12), printf('{\"n\":%d}', n), '/p/' FROM r"});
        // The last page of the file is the courses table's last leaf: spoil it.
        QFile file(QDir(dbFolder()).filePath("kv.db"));
        // ReadWrite keeps the content; opening with WriteOnly alone would empty the file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Makes sure the 2000 rows spread over several pages, so that the last page is not one the
        // reader needs at the very start.
        QVERIFY(file.size() > 4 * 4096);
        QVERIFY(file.seek(file.size() - 4096));
        // 0xff is no valid page type in SQLite. The reader works through the good pages first and
        // reports the damage only when it arrives here, after rows have already been delivered.
        file.write(QByteArray(4096, '\xff'));
        file.close();
        QVERIFY(Database::open());
        QCOMPARE(count("SELECT count(*) FROM courses"), 0);
        // The one package row is readable, yet it must not remain either: both tables share the
        // transaction. Opening as such still succeeds.
        QCOMPARE(count("SELECT count(*) FROM packages"), 0);
        QVERIFY(QFile::exists(QDir(dbFolder()).filePath("kv.db")));
    }

    // A failed statement is logged with its error and bound values; a long
    // value (a report body, a document) only by its size.
    void failedStatementLogged()
    {
        QVERIFY(Database::open());
        DownloadRow entry;
        entry.lid = id("lid");
        entry.cid = id("cid");
        entry.mid = id("mid");
        entry.name = "Lesson";
        QVERIFY(DownloadRows::add(entry) > 0);
        // The expected message has to be announced before the call that causes it, and the test
        // fails if it does not come. Byte values appear as x'hex', numbers bare and texts in
        // double quotes, in the order they were bound.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^statement failed: INSERT INTO downloads .*UNIQUE constraint failed.*"
                                                "values: x'" + QString(entry.lid.toHex()) + "', x'"
                                                + QString(entry.cid.toHex()) + "', x'" + QString(entry.mid.toHex())
                                                + "', 0, 0, \"Lesson\"$"));
        // add() gives the new row's id on success, which is above 0, and 0 when the statement
        // fails; the unique index on media and variant refuses the repeat.
        QCOMPARE(DownloadRows::add(entry), qint64(0));   // the same file twice

        QSqlQuery drop;
        QVERIFY(drop.exec("DROP TABLE uploads"));   // a table gone under the program
        // The 40 bytes appear only as a size, while the 12-byte ids above were written out in
        // full.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^statement failed: INSERT INTO uploads .*no such table.*"
                                                              "values: <40 bytes>$"));
        QCOMPARE(UploadRows::add(QByteArray(40, 's')), qint64(0));
    }

    void showErrorOnlyForFailedQueries()
    {
        QVERIFY(Database::open());
        QSqlQuery good;
        QVERIFY(good.exec("SELECT 1"));
        // A query without an error makes showError() return false, so it can be called after any
        // statement to ask whether it failed.
        QVERIFY(!Database::showError(good));
        QSqlQuery bad;
        QVERIFY(!bad.exec("SELECT * FROM nowhere"));
        QVERIFY(Database::showError(bad));
        // The dialog is shown without blocking and carries the reset button.
        QWidget *dialog = QApplication::activeModalWidget();
        // The dialog may appear only after showError() has returned, so this keeps the event loop
        // running and looks again until it is there or the time limit of QTRY_VERIFY is reached.
        QTRY_VERIFY((dialog = QApplication::activeModalWidget()) != nullptr);
        QVERIFY(dialog->findChild<QPushButton *>());
        // Closed here so that no modal dialog remains open; deleteLater() frees it once control is
        // back in the event loop.
        dialog->close();
        dialog->deleteLater();
    }
};

KV_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
