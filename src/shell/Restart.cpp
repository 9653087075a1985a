#include "shell/Restart.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

namespace {
// The main window's own close handling stores what the session holds (resume
// position, rate, gain) and then quits the event loop.
void closeMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("Win")) {
            w->close();
            return;
        }
    }
    QCoreApplication::quit();
}
} // namespace

bool Restart::run() const
{
    const QString program = QCoreApplication::applicationFilePath();
    const bool started = start ? start(program, {}) : QProcess::startDetached(program, {});
    if (!started)
        return false;
    end();
    return true;
}

void Restart::end() const
{
    if (quit)
        quit();
    else
        closeMainWindow();
}
