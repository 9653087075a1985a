#pragma once
// The uploads table: reports waiting for the course service, one named
// function per statement. GUI thread (the default connection); failures are
// logged by Database::run.

#include <QByteArray>
#include <QVector>

struct UploadRow
{
    qint64 id = 0;
    QByteArray body;   // the complete request body
};

class UploadRows
{
public:
    // Every stored report, oldest first.
    static QVector<UploadRow> all();
    // The new row's id; 0 when nothing could be stored.
    static qint64 add(const QByteArray &body);
    // Replaces a row's body; false when the row is gone or the write failed.
    static bool replace(qint64 id, const QByteArray &body);
    static bool remove(qint64 id);
    // Empties the table (tests start from it).
    static bool clear();
};
