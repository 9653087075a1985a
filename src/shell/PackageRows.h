#pragma once
// The packages table, one named function per statement. GUI thread (the
// default connection); failures are logged by Database::run.

#include <QByteArray>
#include <QString>
#include <QVector>

struct PackageRow
{
    QByteArray lid;
    QByteArray user;   // the user record, a JSON object
    QByteArray info;   // the publisher information, a JSON object
};

class PackageRows
{
public:
    // Adds an imported package, or replaces the user record and publisher
    // information of one already present.
    static bool addImported(const QByteArray &lid, const QByteArray &user, const QString &info);
    // Every package row.
    static QVector<PackageRow> all();
    // The package's user record (a JSON object); empty when there is no row.
    static QByteArray user(const QByteArray &lid);
    static bool setUser(const QByteArray &lid, const QByteArray &user);
    // The publisher information (a JSON object).
    static bool setInfo(const QByteArray &lid, const QString &info);
};
