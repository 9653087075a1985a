#pragma once
// The courses table, one named function per statement. GUI thread (the
// default connection); failures are logged by Database::run.

#include <QByteArray>
#include <QString>
#include <QVector>

class QSqlError;

// The columns of one course row, as far as the statement that filled it reads
// them (user is the package row's user record, read with the course to open).
struct CourseRow
{
    QByteArray lid;
    QByteArray cid;
    QByteArray info;   // the course's JSON object
    QByteArray data;   // the course document, a JSON array
    QString path;      // the course's storage folder
    qint64 sync = 0;   // stamp of the last refresh
    qint64 last = 0;   // time of the last opening, milliseconds since 1970
    QByteArray user;   // the package's user record (forOpening only)
};

class CourseRows
{
public:
    // Every course row (lid, cid, path, info, data).
    static QVector<CourseRow> all();
    // Every course with a package row (lid, cid, path, info), the latest
    // opened first. error (when given) receives the failure, if any.
    static QVector<CourseRow> library(QSqlError *error = nullptr);
    // One course row (info, data, path, sync, last); false when there is none
    // or the read failed.
    static bool find(const QByteArray &lid, const QByteArray &cid, CourseRow *row);
    // One course row joined with its package row (info, data, path, sync,
    // user); false when there is none or the read failed (then error, when
    // given, receives the failure).
    static bool forOpening(const QByteArray &lid, const QByteArray &cid, CourseRow *row, QSqlError *error = nullptr);
    // Adds a course of an imported package; a course already present keeps
    // all but its info.
    static bool addImported(const QByteArray &lid, const QByteArray &cid, const QString &info, const QString &path,
                            qint64 last);
    // Stores a refresh of the course data.
    static bool storeRefresh(const QByteArray &lid, const QByteArray &cid, const QByteArray &info,
                             const QByteArray &data, qint64 sync);
    // The time of the last opening, in milliseconds since 1970.
    static bool setLast(const QByteArray &lid, const QByteArray &cid, qint64 last);
    static bool setPath(const QByteArray &lid, const QByteArray &cid, const QString &path);
    static bool remove(const QByteArray &lid, const QByteArray &cid);
};
