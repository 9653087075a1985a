/*
 * Wraps the statements on the uploads table: values are bound as parameters, run through
 * Database::run, and the outcome becomes a plain list, id or flag.
 */
#include "shell/UploadRows.h"

#include "shell/Database.h"

#include <QSqlQuery>
#include <QVariant>

QVector<UploadRow> UploadRows::all()
{
    QVector<UploadRow> rows;
    QSqlQuery q;
    // A failed read gives the same empty list as an empty table.
    if (!Database::run(q, "SELECT id, body FROM uploads ORDER BY id"))
        return rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toByteArray()});
    return rows;
}

qint64 UploadRows::add(const QByteArray &body)
{
    QSqlQuery q;
    q.prepare("INSERT INTO uploads (body) VALUES (?)");
    q.addBindValue(body);
    if (!Database::run(q))
        return 0;
    return q.lastInsertId().toLongLong();
}

bool UploadRows::replace(qint64 id, const QByteArray &body)
{
    QSqlQuery q;
    q.prepare("UPDATE uploads SET body = ? WHERE id = ?");
    q.addBindValue(body);
    q.addBindValue(id);
    // An UPDATE that matches no row still succeeds, so the affected count is what detects a
    // vanished id.
    return Database::run(q) && q.numRowsAffected() == 1;
}

bool UploadRows::remove(qint64 id)
{
    QSqlQuery q;
    q.prepare("DELETE FROM uploads WHERE id = ?");
    q.addBindValue(id);
    return Database::run(q);
}

bool UploadRows::clear()
{
    QSqlQuery q;
    return Database::run(q, "DELETE FROM uploads");
}
