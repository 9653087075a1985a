#pragma once
// Loads the media engine's module on a worker thread, so that the window shows
// before the codec, format and filter libraries are mapped (most of the start
// otherwise), and makes the engine from it on the GUI thread. A program that
// links the engine (tests, benchmarks) makes it directly. GUI thread only; the
// worker thread only loads the library.

#include "media/Engine.h"

#include <QFutureWatcher>
#include <QLibrary>
#include <QObject>
#include <QString>
#include <QStringList>

class EngineLoader : public QObject
{
    Q_OBJECT
public:
    // File name of the module.
    static constexpr const char *MODULE_NAME = "kestrova-engine.so";

    explicit EngineLoader(QObject *parent = nullptr);
    // Waits for a load still running (a window closed while it starts).
    ~EngineLoader() override;

    // Where the program looks for the module, first found wins: beside the
    // program (the build folder) and the installation's lib/kestrova folder.
    // Both are found from the program's own place, never from the working
    // folder or the environment.
    static QStringList places();
    // The same for a program in programDir.
    static QStringList places(const QString &programDir);
    // From now on start() loads from these places even where the engine is
    // linked in (tests of a module that is missing or broken); empty: as before.
    static void setPlaces(const QStringList &candidates);

    // The engine is linked in and no other places are set: start() makes it
    // at once.
    static bool linkedIn();
    // Starts making the engine available: at once when it is linked in (Loaded
    // is emitted before this returns), else by loading the module from places()
    // on a worker thread (Loaded follows through the event loop).
    void start();
    // As start, from the given places only, even when the engine is linked in.
    void startFrom(const QStringList &candidates);
    // The load has ended, with or without success.
    bool finished() const;
    // Waits for the load to end and makes a new engine; null when the module
    // cannot be found, loaded or used (error() then tells why).
    Engine *create();
    QString error() const { return failure; }

signals:
    void Loaded();

private:
    struct Result {
        Engine::Factory factory = nullptr;
        QString failure;
    };
    // Worker thread.
    Result load(const QStringList &candidates);

    QLibrary library;   // never unloaded: the engine's code lives in it
    QFutureWatcher<Result> watcher;
    Engine::Factory factory = nullptr;
    QString failure;
    bool started = false;
    bool done = false;
};
