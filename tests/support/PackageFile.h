#pragma once
// A publisher's package as the user gets it: a file among the throwaway
// folders, imported into the library as the import screen does.

#include <QJsonObject>
#include <QString>

class PackageFile
{
public:
    // Writes the package and imports it; the import's error, empty when it went in.
    static QString import(const QJsonObject &package);
};
