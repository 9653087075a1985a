// hosts.ini as a user or an administrator writes it (any bytes): read at
// start into the three host values and the extra CA file.

#include "fuzz/Fuzz.h"

#include "shell/Hosts.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {
QTemporaryDir *folder = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, false);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile ini(folder->filePath("hosts.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("fuzz: cannot write hosts.ini");
    ini.write(reinterpret_cast<const char *>(data), qint64(size));
    ini.close();
    // Each load adds the named CA file to the default configuration: start
    // every input from the same one.
    static const QSslConfiguration initial = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(initial);
    Hosts::load(folder->path());
    if (Hosts::service().isEmpty() || Hosts::cdn().isEmpty() || Hosts::site().isEmpty())
        qFatal("a host value is empty");
    return 0;
}
