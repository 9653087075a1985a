#pragma once
// Starting the program again: a new, detached instance of its own executable
// without arguments, then the end of this instance. Both steps can be replaced
// (tests check what would be started without starting it). GUI thread only.

#include <QString>
#include <QStringList>
#include <functional>

struct Restart
{
    // Starts program with arguments, detached; true when it started.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    // Ends this instance.
    using Quitter = std::function<void()>;

    Starter start;   // default: QProcess::startDetached
    Quitter quit;    // default: closes the main window the usual way, else quits the event loop

    // Starts the program's own executable and, when it started, quits. False
    // (and nothing quits) when the new instance could not be started.
    bool run() const;
    // Ends this instance (the quit step alone).
    void end() const;
};
