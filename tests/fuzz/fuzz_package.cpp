// Course package files (*.kvpkg) as a publisher, or anyone, writes them: the
// whole check, then the rows and the storage folders of an accepted one.
// Every input starts from an empty library.

#include "fuzz/Fuzz.h"

#include "library/PackageImport.h"
#include "shell/SafePath.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

namespace {
QTemporaryDir *folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, true);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = folder->filePath("course.kvpkg");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("fuzz: cannot write the package file");
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QSqlQuery q;
    q.exec("DELETE FROM courses");
    q.exec("DELETE FROM packages");
    const QString root = SafePath::storageRoot();
    QDir(root).removeRecursively();

    const QString error = PackageImport::importFile(file);

    // An accepted package made its folders inside the storage folder only;
    // a refused one changed nothing.
    QSqlQuery rows("SELECT path FROM courses");
    int count = 0;
    while (rows.next()) {
        ++count;
        const QString path = rows.value(0).toString();
        if (!SafePath::isInside(root, QDir::cleanPath(path) + "/x") || !QDir(path).exists())
            qFatal("course folder outside the storage folder or missing: %s", qPrintable(path));
    }
    if (!error.isEmpty() && count != 0)
        qFatal("a refused package left %d course rows", count);
    return 0;
}
