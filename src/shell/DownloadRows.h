#pragma once
// The downloads table: the scheduled download list, one named function per
// statement. GUI thread (the default connection); failures are logged by
// Database::run.

#include <QByteArray>
#include <QString>
#include <QVector>

struct DownloadRow
{
    qint64 id = 0;
    QByteArray lid;
    QByteArray cid;
    QByteArray mid;    // the media item
    int low = 0;       // 1: the low-complexity file variant
    qint64 size = 0;   // expected file size in bytes
    QString name;      // the item's title
};

class DownloadRows
{
public:
    // Every entry in the order they were added; false when the list could
    // not be read.
    static bool all(QVector<DownloadRow> *rows);
    // The new entry's id; 0 when it could not be added (for example when the
    // same file is already listed).
    static qint64 add(const DownloadRow &row);
    static bool remove(qint64 id);
};
