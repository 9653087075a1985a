#pragma once
// The metas table: one number per item or exam id (key 0), one named function
// per statement. GUI thread (the default connection); failures are logged by
// Database::run.

#include <QByteArray>

class MetaRows
{
public:
    // A media item's resume position in seconds; fallback when none is stored
    // or the read failed.
    static qint64 resumePosition(const QByteArray &itemId, qint64 fallback = 0);
    static bool setResumePosition(const QByteArray &itemId, qint64 seconds);
    // An exam's attempt time (seconds since 1970) from which its retake wait
    // counts; fallback when none is stored or the read failed.
    static qint64 examTime(const QByteArray &examId, qint64 fallback = 0);
    static bool setExamTime(const QByteArray &examId, qint64 seconds);
    // Empties the table (tests start from it).
    static bool clear();

private:
    // Both kinds of value share key 0: an id is either an item's or an exam's.
    static qint64 number(const QByteArray &id, qint64 fallback);
    static bool setNumber(const QByteArray &id, qint64 value);
};
