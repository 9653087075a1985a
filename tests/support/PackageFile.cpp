/*
 * Saves a JSON package under the test root, overwriting the previous one, and returns the
 * importer's result or the open error.
 */
#include "support/PackageFile.h"

#include "library/PackageImport.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QJsonDocument>

QString PackageFile::import(const QJsonObject &package)
{
    const QString file = TestEnv::root() + "/package.kvpkg";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "cannot write " + file + ": " + out.errorString();
    out.write(QJsonDocument(package).toJson());
    // Flushes buffered bytes to disk first, since the importer is given only the path.
    out.close();
    return PackageImport::importFile(file);
}
