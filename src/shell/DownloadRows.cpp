/*
 * Reads, adds and deletes rows of the downloads table. Each call builds its own query and hands it
 * to Database::run, so a failure reaches the caller only as false or 0. The id that add returns,
 * or that all fills in, is what remove expects.
 */
#include "shell/DownloadRows.h"

#include "shell/Database.h"

#include <QSqlQuery>
#include <QVariant>

bool DownloadRows::all(QVector<DownloadRow> *rows)
{
    QSqlQuery q;
    if (!Database::run(q, "SELECT id, lid, cid, mid, low, size, name FROM downloads ORDER BY id"))
        return false;
    // Rows go behind whatever the vector already holds; it is not cleared first.
    while (q.next()) {
        DownloadRow row;
        row.id = q.value(0).toLongLong();
        row.lid = q.value(1).toByteArray();
        row.cid = q.value(2).toByteArray();
        row.mid = q.value(3).toByteArray();
        row.low = q.value(4).toInt() ? 1 : 0;
        row.size = q.value(5).toLongLong();
        row.name = q.value(6).toString();
        rows->append(row);
    }
    return true;
}

qint64 DownloadRows::add(const DownloadRow &row)
{
    QSqlQuery q;
    q.prepare("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)");
    q.addBindValue(row.lid);
    q.addBindValue(row.cid);
    q.addBindValue(row.mid);
    q.addBindValue(row.low ? 1 : 0);
    q.addBindValue(row.size);
    q.addBindValue(row.name);
    if (!Database::run(q))
        return 0;
    return q.lastInsertId().toLongLong();
}

bool DownloadRows::remove(qint64 id)
{
    QSqlQuery q;
    q.prepare("DELETE FROM downloads WHERE id=?");
    q.addBindValue(id);
    // An id that matches no row still gives true, because the statement itself succeeded.
    return Database::run(q);
}
