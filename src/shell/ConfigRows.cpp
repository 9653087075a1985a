/*
 * Reads the whole settings table into a map and writes single keys back.
 */
#include "shell/ConfigRows.h"

#include "shell/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

QMap<QString, QByteArray> ConfigRows::all()
{
    QMap<QString, QByteArray> values;
    QSqlQuery q;
    if (!Database::run(q, "SELECT * FROM configs"))
        return values;
    // SELECT * names no column order, so the positions are looked up by name.
    const int keyCol = q.record().indexOf("key");
    const int valCol = q.record().indexOf("val");
    while (q.next())
        values.insert(q.value(keyCol).toString(), q.value(valCol).toByteArray());
    return values;
}

bool ConfigRows::set(const QString &key, const QByteArray &value)
{
    QSqlQuery q;
    // key is the primary key, so REPLACE overwrites an existing row.
    q.prepare("REPLACE INTO configs (key, val) VALUES (?, ?)");
    q.addBindValue(key);
    q.addBindValue(value);
    return Database::run(q);
}
