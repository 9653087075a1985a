#pragma once
// The local database: location, schema, import of the older file, reset and the
// error dialog. The default connection belongs to the GUI thread.

#include "shell/Restart.h"

#include <QString>

class QSqlQuery;

class Database
{
public:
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

private:
    static int readVersion();
    static void createSchema();
    static void importOlder(const QString &dir);
};
