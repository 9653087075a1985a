#include "shell/Database.h"

#include "shell/Logging.h"
#include "shell/SafePath.h"
#include "shell/WDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace {
const char *const FILE_NAME = "kv5.db";
const char *const OLDER_FILE = "kv.db";
const char *const IMPORT_CONNECTION = "kv4";
// A course header is a few kilobytes of JSON and a folder path far less; a row
// carrying more is skipped instead of being read whole into memory.
constexpr int MAX_IMPORT_TEXT_BYTES = 1024 * 1024;
// Package and course identifiers are 12 raw bytes.
constexpr int ID_BYTES = 12;
// A logged value longer than this is shown by its size only: identifiers and
// paths are shown whole, documents and report bodies (which may carry the
// user's own data) are not.
constexpr int LOGGED_BYTES = 16;
constexpr int LOGGED_CHARS = 120;

QString loggedValue(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.type() == QVariant::ByteArray) {
        const QByteArray bytes = value.toByteArray();
        return bytes.size() <= LOGGED_BYTES ? "x'" + QString::fromLatin1(bytes.toHex()) + '\''
                                            : QString("<%1 bytes>").arg(bytes.size());
    }
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        return text.size() <= LOGGED_CHARS ? '"' + text + '"' : QString("<%1 characters>").arg(text.size());
    }
    return value.toString();
}

void logFailure(const QSqlQuery &query, const QSqlError &error)
{
    QStringList values;
    const int count = query.boundValues().size();
    for (int i = 0; i < count; ++i)
        values << loggedValue(query.boundValue(i));
    qCWarning(lcDatabase).noquote() << "statement failed:" << query.lastQuery() << "| error:"
                                    << error.text() << "| values:" << values.join(", ");
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("Win"))
            return w;
    return nullptr;
}
} // namespace

QString Database::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool Database::open()
{
    QSqlDatabase db = QSqlDatabase::contains(QSqlDatabase::defaultConnection)
                          ? QSqlDatabase::database(QSqlDatabase::defaultConnection, false)
                          : QSqlDatabase::addDatabase("QSQLITE");
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return false;
    db.setDatabaseName(QDir(dir).filePath(FILE_NAME));
    if (!db.open())
        return false;

    // SQLite opens lazily: a file that is not a database, or a folder where
    // nothing can be written, shows only at the first statement.
    QSqlQuery probe;
    if (!run(probe, "PRAGMA schema_version")) {
        db.close();
        return false;
    }
    // Crash safety (docs/storage.md): a rollback journal beside the file, and
    // every commit synced before it returns. A killed or crashed program, or a
    // lost power supply, leaves the last committed state.
    QSqlQuery pragmas;
    pragmas.exec("PRAGMA journal_mode=DELETE");
    pragmas.exec("PRAGMA synchronous=FULL");

    int version = readVersion();
    if (version == 0) {
        createSchema();
        markVersion();
        if (readVersion() != 1) {   // nothing could be written: unusable
            db.close();
            return false;
        }
        version = 1;
    }
    if (version != 1)
        return true;   // a newer file is used as it is
    importOlder(dir);
    return true;
}

// A marker that reads as version 0 ("0", or no number at all) stays after the
// schema statements, whose insert then meets the existing key: mark the file
// as the version the schema now is.
void Database::markVersion()
{
    if (readVersion() == 0) {
        QSqlQuery q;
        run(q, "UPDATE configs SET val='1' WHERE key='ver'");
    }
}

int Database::readVersion()
{
    // Not logged: a new file has no configs table yet, and that is how it is
    // told apart from one with a schema.
    QSqlQuery q;
    if (q.exec("SELECT val FROM configs WHERE key='ver'") && q.next())
        return QString::fromUtf8(q.value(0).toByteArray()).toInt();
    return 0;
}

void Database::createSchema()
{
    static const char *const statements[] = {
        "CREATE TABLE packages (lid BLOB PRIMARY KEY, user BLOB, info TEXT)",
        "CREATE TABLE courses (lid BLOB, cid BLOB, data BLOB, info TEXT, path TEXT, sync INTEGER, "
        "star INTEGER, last INTEGER, PRIMARY KEY (lid, cid))",
        "CREATE TABLE downloads (id INTEGER PRIMARY KEY AUTOINCREMENT, lid BLOB, cid BLOB, mid BLOB, "
        "low INTEGER, size INTEGER, name TEXT)",
        "CREATE UNIQUE INDEX uniq ON downloads (lid, cid, mid, low)",
        "CREATE TABLE uploads (id INTEGER PRIMARY KEY AUTOINCREMENT, body BLOB)",
        "CREATE TABLE metas (id BLOB, key INTEGER, num INTEGER, buf BLOB, PRIMARY KEY (id, key))",
        "CREATE TABLE configs (key TEXT PRIMARY KEY, val BLOB)",
        "INSERT INTO configs (key, val) VALUES ('ver', '1')",
    };
    for (const char *sql : statements) {
        QSqlQuery q;
        run(q, sql);   // a failing statement is ignored
    }
}

// The older file is outside data: only its real tables are read (a view could
// run any query, a generated column any expression), at most MAX_IMPORT_ROWS
// rows each, rows with 12-byte identifiers only, and all of it lands in one
// transaction of the current file.
void Database::importOlder(const QString &dir)
{
    const QString older = QDir(dir).filePath(OLDER_FILE);
    if (!QFile::exists(older))
        return;
    bool imported = false;
    {
        QSqlDatabase old = QSqlDatabase::contains(IMPORT_CONNECTION)
                               ? QSqlDatabase::database(IMPORT_CONNECTION, false)
                               : QSqlDatabase::addDatabase("QSQLITE", IMPORT_CONNECTION);
        old.setDatabaseName(older);
        old.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!old.open())
            return;
        // A file that cannot be read as an older database is left where it is
        // instead of being renamed away as if imported.
        if (isPlainTable(old, "packages") && isPlainTable(old, "courses")) {
            QSqlDatabase db = QSqlDatabase::database();
            db.transaction();
            if (importPackages(old) && importCourses(old))
                imported = db.commit();
            if (!imported)
                db.rollback();
        }
        old.close();
    }
    if (!imported)
        return;
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm");
    QFile::rename(older, QDir(dir).filePath("kv4@" + stamp + ".db"));
}

// A table of the file's own: not a view, not a virtual table, no generated or
// hidden column.
bool Database::isPlainTable(const QSqlDatabase &old, const QString &name)
{
    QSqlQuery q(old);
    q.prepare("SELECT sql FROM sqlite_master WHERE type='table' AND name=?");
    q.addBindValue(name);
    if (!run(q) || !q.next() || q.value(0).toString().trimmed().startsWith("CREATE VIRTUAL", Qt::CaseInsensitive))
        return false;
    QSqlQuery columns(old);
    columns.prepare("SELECT count(*) FROM pragma_table_xinfo(?) WHERE hidden != 0");
    columns.addBindValue(name);
    return run(columns) && columns.next() && columns.value(0).toInt() == 0;
}

// False when the table could not be read; a row that fails to insert (for
// example a key already present) is skipped.
bool Database::importPackages(const QSqlDatabase &old)
{
    QSqlQuery packages(old);
    packages.prepare("SELECT lid FROM packages WHERE length(CAST(lid AS BLOB)) = ? LIMIT ?");
    packages.addBindValue(ID_BYTES);
    packages.addBindValue(MAX_IMPORT_ROWS);
    if (!run(packages))
        return false;
    while (packages.next()) {
        const QByteArray lid = packages.value(0).toByteArray();
        if (lid.size() != ID_BYTES)
            continue;
        QSqlQuery ins;
        ins.prepare("INSERT INTO packages (lid) VALUES (?)");
        ins.addBindValue(lid);
        run(ins);
    }
    return !packages.lastError().isValid();   // a read that broke off part way
}

bool Database::importCourses(const QSqlDatabase &old)
{
    QSqlQuery courses(old);
    courses.prepare("SELECT lid, cid, info, path FROM courses WHERE length(CAST(lid AS BLOB)) = ? "
                    "AND length(CAST(cid AS BLOB)) = ? AND IFNULL(length(CAST(info AS BLOB)), 0) <= ? "
                    "AND IFNULL(length(CAST(path AS BLOB)), 0) <= ? LIMIT ?");
    courses.addBindValue(ID_BYTES);
    courses.addBindValue(ID_BYTES);
    courses.addBindValue(MAX_IMPORT_TEXT_BYTES);
    courses.addBindValue(MAX_IMPORT_TEXT_BYTES);
    courses.addBindValue(MAX_IMPORT_ROWS);
    if (!run(courses))
        return false;
    while (courses.next()) {
        const QByteArray lid = courses.value(0).toByteArray();
        const QByteArray cid = courses.value(1).toByteArray();
        if (lid.size() != ID_BYTES || cid.size() != ID_BYTES)
            continue;
        QSqlQuery ins;
        ins.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)");
        ins.addBindValue(lid);
        ins.addBindValue(cid);
        ins.addBindValue(courses.value(2).toString());
        ins.addBindValue(importedFolder(lid, cid, courses.value(3).toString()));
        run(ins);
    }
    return !courses.lastError().isValid();
}

// A stored folder that cannot be used (empty, relative, Windows-style) becomes
// the course's own folder in the default storage area.
QString Database::importedFolder(const QByteArray &lid, const QByteArray &cid, const QString &path)
{
    if (SafePath::isCourseFolder(path))
        return path;
    const QString folder = SafePath::storageRoot() + '/' + QString::fromLatin1(lid.toHex()) + '/'
        + QString::fromLatin1(cid.toHex()) + '/';
    QDir().mkpath(folder);
    return folder;
}

void Database::reset(const Restart &restart)
{
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
    }
    QFile::remove(QDir(folder()).filePath(FILE_NAME));
    if (restart.run())
        return;
    auto *dialog = new WDialog(mainWindow());
    dialog->addButton(QApplication::translate("WDialog", "Close"), [restart] { restart.end(); });
    dialog->setMessage(QApplication::translate("QObject", "Restart Failed."), true);
}

bool Database::run(QSqlQuery &query)
{
    // A statement that did not compile (a table gone, say) keeps the cause
    // from prepare(); exec() would replace it with a parameter count mismatch.
    const QSqlError prepared = query.lastError();
    if (prepared.isValid()) {
        logFailure(query, prepared);
        return false;
    }
    if (query.exec())
        return true;
    logFailure(query, query.lastError());
    return false;
}

bool Database::run(QSqlQuery &query, const QString &sql)
{
    if (query.exec(sql))
        return true;
    logFailure(query, query.lastError());
    return false;
}

bool Database::showError(const QSqlQuery &query)
{
    return showError(query.lastError());
}

bool Database::showError(const QSqlError &err)
{
    if (err.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(mainWindow());
    dialog->addButton(QApplication::translate("Win", "Reset APP"), [] { Database::reset(); });
    dialog->setMessage(QApplication::translate("Win", "DB %1 Error.").arg(int(err.type())) + "<p>" +
                           err.databaseText().toHtmlEscaped() + "</p>",
                       true);
    return true;
}
