/*
 * Stores one number per id in the metas table, with the resume and exam functions as names over
 * the same number and setNumber pair. Writes report a failure as false, while reads hide it behind
 * the fallback.
 */
#include "shell/MetaRows.h"

#include "shell/Database.h"

#include <QSqlQuery>
#include <QVariant>

qint64 MetaRows::resumePosition(const QByteArray &itemId, qint64 fallback)
{
    return number(itemId, fallback);
}

bool MetaRows::setResumePosition(const QByteArray &itemId, qint64 seconds)
{
    return setNumber(itemId, seconds);
}

qint64 MetaRows::examTime(const QByteArray &examId, qint64 fallback)
{
    return number(examId, fallback);
}

bool MetaRows::setExamTime(const QByteArray &examId, qint64 seconds)
{
    return setNumber(examId, seconds);
}

bool MetaRows::clear()
{
    QSqlQuery q;
    return Database::run(q, "DELETE FROM metas");
}

qint64 MetaRows::number(const QByteArray &id, qint64 fallback)
{
    QSqlQuery q;
    q.prepare("SELECT num FROM metas WHERE id=? AND key=0");
    q.addBindValue(id);
    // A stored 0 is returned as 0; only a missing row or a failed read selects the fallback.
    return Database::run(q) && q.next() ? q.value(0).toLongLong() : fallback;
}

bool MetaRows::setNumber(const QByteArray &id, qint64 value)
{
    QSqlQuery q;
    q.prepare("REPLACE INTO metas (id, key, num) VALUES (?, 0, ?)");
    q.addBindValue(id);
    q.addBindValue(value);
    return Database::run(q);
}
