#pragma once
// Turns the termination requests of the system (SIGTERM, as at log-out or
// shutdown) and of a terminal (SIGINT) into a Qt signal on the GUI thread, so
// the program ends as on a window close. One instance at a time; the handlers
// are installed while it exists. GUI thread only.

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    // A termination request arrived (emitted once per request).
    void Quit();

private:
    void drain();

    QSocketNotifier *notifier = nullptr;
};
