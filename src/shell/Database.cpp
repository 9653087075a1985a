#include "shell/Database.h"

#include "shell/WDialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

namespace {
const char *const FILE_NAME = "kv5.db";
const char *const OLDER_FILE = "kv.db";
const char *const IMPORT_CONNECTION = "kv4";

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
    if (!probe.exec("PRAGMA schema_version")) {
        db.close();
        return false;
    }

    int version = readVersion();
    if (version == 0) {
        createSchema();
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

int Database::readVersion()
{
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
        q.exec(sql);   // a failing statement is ignored
    }
}

void Database::importOlder(const QString &dir)
{
    const QString older = QDir(dir).filePath(OLDER_FILE);
    if (!QFile::exists(older))
        return;
    {
        QSqlDatabase old = QSqlDatabase::contains(IMPORT_CONNECTION)
                               ? QSqlDatabase::database(IMPORT_CONNECTION, false)
                               : QSqlDatabase::addDatabase("QSQLITE", IMPORT_CONNECTION);
        old.setDatabaseName(older);
        old.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!old.open())
            return;
        QSqlQuery packages(old);
        bool readable = packages.exec("SELECT lid FROM packages");
        while (readable && packages.next()) {
            QSqlQuery ins;
            ins.prepare("INSERT INTO packages (lid) VALUES (?)");
            ins.addBindValue(packages.value(0).toByteArray());
            ins.exec();
        }
        QSqlQuery courses(old);
        readable = courses.exec("SELECT * FROM courses") && readable;
        const QSqlRecord rec = courses.record();
        while (courses.next()) {
            QSqlQuery ins;
            ins.prepare("INSERT INTO courses (lid, cid, info, path) VALUES (?, ?, ?, ?)");
            ins.addBindValue(courses.value(rec.indexOf("lid")).toByteArray());
            ins.addBindValue(courses.value(rec.indexOf("cid")).toByteArray());
            ins.addBindValue(courses.value(rec.indexOf("info")).toString());
            ins.addBindValue(courses.value(rec.indexOf("path")).toString());
            ins.exec();
        }
        old.close();
        // A file that could not be read at all is not an older database: leave
        // it where it is instead of renaming it away as if imported.
        if (!readable)
            return;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-hh-mm");
    QFile::rename(older, QDir(dir).filePath("kv4@" + stamp + ".db"));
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

bool Database::showError(const QSqlQuery &query)
{
    const QSqlError err = query.lastError();
    if (err.type() == QSqlError::NoError)
        return false;
    auto *dialog = new WDialog(mainWindow());
    dialog->addButton(QApplication::translate("Win", "Reset APP"), [] { Database::reset(); });
    dialog->setMessage(QApplication::translate("Win", "DB %1 Error.").arg(int(err.type())) + "<p>" +
                           err.databaseText().toHtmlEscaped() + "</p>",
                       true);
    return true;
}
