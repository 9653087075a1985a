#include "support/TestEnv.h"

#include "shell/Config.h"
#include "shell/Database.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define KV_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_CHECKED_BUILD 1
#endif
#endif

namespace {
// The leak checker names a leak by the library that made it, and Mesa unloads
// its driver (every *_dri.so is one file) when the last GL context goes: the
// driver's own leaks would then be nameless and could not be told from ours.
// In the checked build the driver stays loaded.
void keepGLDriverLoaded()
{
#ifdef KV_CHECKED_BUILD
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
#endif
}

QTemporaryDir *tempRoot()
{
    static QTemporaryDir *dir = new QTemporaryDir(QDir::tempPath() + "/kv-test-XXXXXX");
    return dir;
}
} // namespace

void TestEnv::isolate()
{
    keepGLDriverLoaded();
    const QString base = root();
    for (const char *sub : {"data", "config", "cache", "documents", "runtime"})
        QDir().mkpath(base + "/" + sub);
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
    QFile dirs(base + "/config/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + (base + "/documents").toUtf8() + "\"\n");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    }
}

QString TestEnv::root()
{
    return tempRoot()->path();
}

QString TestEnv::documents()
{
    return root() + "/documents";
}

void TestEnv::prepareApplication()
{
    Startup::prepareApplication();
}

bool TestEnv::openDatabase()
{
    if (!Database::open())
        return false;
    if (!CONFIG)
        CONFIG = new Config();
    CONFIG->load();
    CONFIG->plang = "English";
    CONFIG->ltr = true;
    return true;
}

void TestEnv::dropDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
    }
    QFile::remove(QDir(Database::folder()).filePath("kv5.db"));
}

bool TestEnv::strict()
{
    return qEnvironmentVariable("KV_TEST_STRICT") == QLatin1String("1");
}

QByteArray TestEnv::strictFailure(const char *reason)
{
    return QByteArray(reason)
           + " (scripts/test.sh starts every service and tool the tests need, so a skip fails there;"
             " see its output above)";
}

void TestEnv::warnSkip(const char *reason)
{
    qWarning("SKIPPED, NOT TESTED: %s. Under scripts/test.sh this is a failure.", reason);
}

QString TestEnv::sourceDir()
{
    return QStringLiteral(KV_SOURCE_DIR);
}
