/*
 * Reads and writes the packages table by lid, each statement going through Database::run. Failed
 * reads look like absent data: all gives an empty list and user an empty array.
 */
#include "shell/PackageRows.h"

#include "shell/Database.h"

#include <QSqlQuery>
#include <QVariant>

bool PackageRows::addImported(const QByteArray &lid, const QByteArray &user, const QString &info)
{
    QSqlQuery q;
    // For a lid already present, only user and info are overwritten; "excluded" is the row that
    // could not be inserted, so its values win.
    q.prepare("INSERT INTO packages (lid, user, info) VALUES (?, ?, ?) "
              "ON CONFLICT (lid) DO UPDATE SET user = excluded.user, info = excluded.info");
    q.addBindValue(lid);
    q.addBindValue(user);
    q.addBindValue(info);
    return Database::run(q);
}

QVector<PackageRow> PackageRows::all()
{
    QVector<PackageRow> rows;
    QSqlQuery q;
    if (!Database::run(q, "SELECT lid, user, info FROM packages"))
        return rows;
    while (q.next())
        rows.append({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toByteArray()});
    return rows;
}

QByteArray PackageRows::user(const QByteArray &lid)
{
    QSqlQuery q;
    q.prepare("SELECT user FROM packages WHERE lid = ?");
    q.addBindValue(lid);
    return Database::run(q) && q.next() ? q.value(0).toByteArray() : QByteArray();
}

bool PackageRows::setUser(const QByteArray &lid, const QByteArray &user)
{
    QSqlQuery q;
    // An UPDATE that matches no row still succeeds, so true does not prove that the lid exists;
    // the same holds for setInfo.
    q.prepare("UPDATE packages SET user = ? WHERE lid = ?");
    q.addBindValue(user);
    q.addBindValue(lid);
    return Database::run(q);
}

bool PackageRows::setInfo(const QByteArray &lid, const QString &info)
{
    QSqlQuery q;
    q.prepare("UPDATE packages SET info = ? WHERE lid = ?");
    q.addBindValue(info);
    q.addBindValue(lid);
    return Database::run(q);
}
