/*
 * Finds the engine's factory function, either linked in or loaded from a module on a worker
 * thread, and creates engines with it. The watcher brings the worker's result back to the loader's
 * own thread, where factory and failure are set before Loaded goes out. create can be called
 * earlier: it starts the search if needed and waits for it. The worker uses the library member
 * directly, so the other methods leave that alone until the result is in.
 */
#include "controller/EngineLoader.h"

#include "shell/Logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

// Defined where the engine folder is linked in (tests, benchmarks, the module
// itself); the program leaves it out and loads the module instead. The build
// links it into everything but the program (src/CMakeLists.txt).
extern "C" Engine *kvCreateEngine(int version) __attribute__((weak));

EngineLoader::EngineLoader(QObject *parent) : QObject(parent)
{
    connect(&watcher, &QFutureWatcher<Result>::finished, this, [this] {
        const Result result = watcher.result();
        factory = result.factory;
        failure = result.failure;
        done = true;
        emit Loaded();
    });
}

EngineLoader::~EngineLoader()
{
    // The worker still uses this object's library; it must end before the members go.
    watcher.waitForFinished();
}

namespace {
QStringList placesSet;   // setPlaces
}

QStringList EngineLoader::places()
{
    return places(QCoreApplication::applicationDirPath());
}

QStringList EngineLoader::places(const QString &programDir)
{
    return {programDir + QLatin1Char('/') + QLatin1String(MODULE_NAME),
            programDir + QLatin1String("/../lib/kestrova/") + QLatin1String(MODULE_NAME)};
}

void EngineLoader::setPlaces(const QStringList &candidates)
{
    placesSet = candidates;
}

bool EngineLoader::linkedIn()
{
    // The weak symbol is null where the engine is not linked in. Places set by setPlaces force
    // loading a module even where it is.
    return kvCreateEngine && placesSet.isEmpty();
}

void EngineLoader::start()
{
    if (started)
        return;
    if (linkedIn()) {
        started = done = true;
        factory = kvCreateEngine;
        // Emitted before start returns, so receivers must be connected before the call.
        emit Loaded();
        return;
    }
    startFrom(placesSet.isEmpty() ? places() : placesSet);
}

void EngineLoader::startFrom(const QStringList &candidates)
{
    if (started)
        return;
    started = true;
    watcher.setFuture(QtConcurrent::run([this, candidates] { return load(candidates); }));
}

EngineLoader::Result EngineLoader::load(const QStringList &candidates)
{
    Result result;
    for (const QString &path : candidates) {
        // Only a missing file leads on to the next candidate. The first one present decides: if it
        // fails to load or lacks the factory, that failure is reported and later places are not
        // tried.
        if (!QFileInfo(path).isFile())
            continue;
        library.setFileName(QFileInfo(path).canonicalFilePath());
        // Every symbol bound now, here, rather than at the engine's first calls.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            result.failure = library.errorString();
            return result;
        }
        result.factory = reinterpret_cast<Engine::Factory>(library.resolve(Engine::FACTORY));
        if (!result.factory)
            result.failure = QStringLiteral("%1: no %2").arg(path, QLatin1String(Engine::FACTORY));
        return result;
    }
    result.failure = QStringLiteral("%1 not found in %2").arg(QLatin1String(MODULE_NAME), candidates.join(", "));
    return result;
}

bool EngineLoader::finished() const
{
    return done;
}

Engine *EngineLoader::create()
{
    if (!started)
        start();
    if (!done) {
        // Blocks the caller until the worker is done.
        watcher.waitForFinished();
        // The finished signal is still on its way: take the result now.
        const Result result = watcher.result();
        factory = result.factory;
        failure = result.failure;
        done = true;
    }
    if (!factory)
        return nullptr;
    // The factory gets the interface version this side was built with and may answer null.
    Engine *engine = factory(Engine::INTERFACE_VERSION);
    if (!engine && failure.isEmpty())
        failure = QStringLiteral("%1 is of another build").arg(library.fileName());
    return engine;
}
