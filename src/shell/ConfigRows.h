#pragma once
// The configs table: the settings store, one named function per statement.
// GUI thread (the default connection); failures are logged by Database::run.

#include <QByteArray>
#include <QMap>
#include <QString>

class ConfigRows
{
public:
    // Every stored key with its value (UTF-8 text); empty when the table
    // could not be read.
    static QMap<QString, QByteArray> all();
    static bool set(const QString &key, const QByteArray &value);
};
