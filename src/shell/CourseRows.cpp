/*
 * Maps rows of the courses table to CourseRow and back, with lid and cid together as the key. Each
 * read fills only the members its statement selects, and the others keep their defaults or what
 * the caller's struct held. The write functions return whether the statement ran, so an update or
 * delete that matches no row still gives true. Values are bound by position, so the order of the
 * addBindValue() calls must follow the question marks.
 */
#include "shell/CourseRows.h"

#include "shell/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QVector<CourseRow> CourseRows::all()
{
    QVector<CourseRow> rows;
    QSqlQuery q;
    if (!Database::run(q, "SELECT lid, cid, path, info, data FROM courses"))
        return rows;
    while (q.next()) {
        CourseRow row;
        row.lid = q.value(0).toByteArray();
        row.cid = q.value(1).toByteArray();
        row.path = q.value(2).toString();
        row.info = q.value(3).toByteArray();
        row.data = q.value(4).toByteArray();
        rows.append(row);
    }
    return rows;
}

QVector<CourseRow> CourseRows::library(QSqlError *error)
{
    QVector<CourseRow> rows;
    QSqlQuery q;
    // The join leaves out courses without a package row. SQLite sorts NULL lowest, so courses with
    // no stored opening time come at the end.
    const bool ok = Database::run(q, "SELECT c.lid, c.cid, c.path, c.info FROM courses c JOIN packages p "
                                     "ON p.lid = c.lid ORDER BY c.last DESC");
    // Copied on success too, when its type is NoError, so a caller can tell an empty library from
    // a failed read.
    if (error)
        *error = q.lastError();
    if (!ok)
        return rows;
    while (q.next()) {
        CourseRow row;
        row.lid = q.value(0).toByteArray();
        row.cid = q.value(1).toByteArray();
        row.path = q.value(2).toString();
        row.info = q.value(3).toByteArray();
        rows.append(row);
    }
    return rows;
}

bool CourseRows::find(const QByteArray &lid, const QByteArray &cid, CourseRow *row)
{
    QSqlQuery q;
    // The result of prepare() needs no test here, because Database::run() looks at lastError()
    // before it executes.
    q.prepare("SELECT info, data, path, sync, last FROM courses WHERE lid = ? AND cid = ?");
    q.addBindValue(lid);
    q.addBindValue(cid);
    if (!Database::run(q) || !q.next())
        return false;
    // Reached only with a row at hand; on false the caller's struct is left untouched.
    row->lid = lid;
    row->cid = cid;
    row->info = q.value(0).toByteArray();
    row->data = q.value(1).toByteArray();
    row->path = q.value(2).toString();
    row->sync = q.value(3).toLongLong();
    row->last = q.value(4).toLongLong();
    return true;
}

bool CourseRows::forOpening(const QByteArray &lid, const QByteArray &cid, CourseRow *row, QSqlError *error)
{
    QSqlQuery q;
    q.prepare("SELECT c.info, c.data, c.path, c.sync, p.user FROM courses c "
              "JOIN packages p ON p.lid = c.lid WHERE c.lid = ? AND c.cid = ?");
    q.addBindValue(lid);
    q.addBindValue(cid);
    const bool ok = Database::run(q);
    // Taken before next(), so a caller can tell a statement that failed from a join without a
    // match.
    if (error)
        *error = q.lastError();
    if (!ok || !q.next())
        return false;
    row->lid = lid;
    row->cid = cid;
    row->info = q.value(0).toByteArray();
    row->data = q.value(1).toByteArray();
    row->path = q.value(2).toString();
    row->sync = q.value(3).toLongLong();
    row->user = q.value(4).toByteArray();
    return true;
}

bool CourseRows::addImported(const QByteArray &lid, const QByteArray &cid, const QString &info, const QString &path,
                             qint64 last)
{
    QSqlQuery q;
    // excluded is the row that was to be inserted; on a conflict the path and last passed in are
    // dropped. A new row has NULL in data and sync, which find() reads as empty and 0.
    q.prepare("INSERT INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT (lid, cid) DO UPDATE SET info = excluded.info");
    q.addBindValue(lid);
    q.addBindValue(cid);
    q.addBindValue(info);
    q.addBindValue(path);
    q.addBindValue(last);
    return Database::run(q);
}

bool CourseRows::storeRefresh(const QByteArray &lid, const QByteArray &cid, const QByteArray &info,
                              const QByteArray &data, qint64 sync)
{
    QSqlQuery q;
    // One statement changes all three columns, so the stamp cannot get ahead of the content it
    // belongs to.
    q.prepare("UPDATE courses SET info=?, data=?, sync=? WHERE lid = ? AND cid = ?");
    q.addBindValue(info);
    q.addBindValue(data);
    q.addBindValue(sync);
    q.addBindValue(lid);
    q.addBindValue(cid);
    return Database::run(q);
}

bool CourseRows::setLast(const QByteArray &lid, const QByteArray &cid, qint64 last)
{
    QSqlQuery q;
    q.prepare("UPDATE courses SET last = ? WHERE lid = ? AND cid = ?");
    q.addBindValue(last);
    q.addBindValue(lid);
    q.addBindValue(cid);
    return Database::run(q);
}

// Changes the stored text only; no files are moved.
bool CourseRows::setPath(const QByteArray &lid, const QByteArray &cid, const QString &path)
{
    QSqlQuery q;
    q.prepare("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?");
    q.addBindValue(path);
    q.addBindValue(lid);
    q.addBindValue(cid);
    return Database::run(q);
}

// Deletes this row only; the package row and the files under path stay.
bool CourseRows::remove(const QByteArray &lid, const QByteArray &cid)
{
    QSqlQuery q;
    q.prepare("DELETE FROM courses WHERE lid=? AND cid=?");
    q.addBindValue(lid);
    q.addBindValue(cid);
    return Database::run(q);
}
