#pragma once
// The local database: location, schema, import of the older file, reset and the
// error dialog. The default connection belongs to the GUI thread.

#include "shell/Restart.h"

#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

class Database
{
public:
    // One user's library holds some hundreds of courses; an older file with
    // more rows than this per table is damaged or made up: the rest is not read.
    static constexpr int MAX_IMPORT_ROWS = 10000;

    // Per-user data folder (also holds hosts.ini); created by open().
    static QString folder();
    // Opens or creates kv5.db with its schema and imports an older kv.db once.
    // False when the file cannot be opened or is not a usable database.
    static bool open();
    // Closes and deletes kv5.db, starts a fresh instance and quits this one.
    // When no instance could be started the user is told so, and this one
    // ends when the message is closed (it has no database any more).
    static void reset(const Restart &restart = Restart());
    // False when the query has no error; otherwise shows the database error
    // dialog (non-blocking) and returns true so that the caller abandons its work.
    static bool showError(const QSqlQuery &query);
    static bool showError(const QSqlError &error);

    // Runs a prepared statement (or the given one) and tells whether it
    // succeeded; a failure is logged under kv.database with the statement, its
    // error and its bound values. The table classes beside this one (CourseRows,
    // PackageRows, DownloadRows, UploadRows, MetaRows, ConfigRows) run every
    // statement through here.
    static bool run(QSqlQuery &query);
    static bool run(QSqlQuery &query, const QString &sql);

private:
    static int readVersion();
    static void createSchema();
    static void markVersion();
    static void importOlder(const QString &dir);
    static bool isPlainTable(const QSqlDatabase &old, const QString &name);
    static bool importPackages(const QSqlDatabase &old);
    static bool importCourses(const QSqlDatabase &old);
    static QString importedFolder(const QByteArray &lid, const QByteArray &cid, const QString &path);
};
