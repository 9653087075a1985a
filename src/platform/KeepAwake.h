#pragma once
// Keeps the display or the system awake while the player needs it, through the
// desktop's ScreenSaver service (session bus) and logind (system bus).
// Owned by the GUI thread; all its calls are asynchronous.

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

class QDBusPendingCallWatcher;

class KeepAwake : public QObject
{
    Q_OBJECT
public:
    enum State {
        None,      // nothing held (before the first play or pause)
        Display,   // a video plays: the display stays on and the system awake
        Idle,      // audio plays, paused or nothing plays: no idle sleep, the display may blank
    };

    // Uses the user's session bus and the system bus.
    explicit KeepAwake(QObject *parent = nullptr);
    // Uses the given buses (tests pass private ones).
    KeepAwake(const QDBusConnection &session, const QDBusConnection &system,
              QObject *parent = nullptr);
    ~KeepAwake() override;

    // Releases what the previous state held and asks for what the new one needs.
    // Without a bus or a service nothing happens. GUI thread only.
    void setState(State state);
    State state() const { return current; }

    // What is held right now (tests).
    bool holdsDisplay() const { return cookie != 0; }
    bool holdsIdle() const { return lock.isValid(); }

signals:
    // A request was answered (granted, refused or failed); for tests and logs.
    void Settled();

private:
    void requestDisplay();
    void requestIdle();
    void nobodyToAsk();
    void displayAnswered(QDBusPendingCallWatcher *call, quint64 ticket);
    void idleAnswered(QDBusPendingCallWatcher *call, quint64 ticket);
    void releaseDisplay(quint32 held);
    void release();

    QDBusConnection session;
    QDBusConnection system;
    State current = None;
    quint64 ticket = 0;              // bumped at each state change; stale answers are returned at once
    quint32 cookie = 0;              // ScreenSaver inhibition cookie, 0 when none
    QDBusUnixFileDescriptor lock;    // logind inhibitor; closing it releases the inhibition
};
