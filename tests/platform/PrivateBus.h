#pragma once
// A private D-Bus daemon for one test process: started on demand, stopped with
// the object. Tests pass its connections to the platform classes, so they never
// touch the user's session or the system bus.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

class PrivateBus
{
public:
    // Starts dbus-daemon; false when it is missing or gives no address.
    bool start()
    {
        daemon.setProgram("dbus-daemon");
        daemon.setArguments({"--session", "--nofork", "--print-address=1",
                             "--address=unix:tmpdir=/tmp"});
        daemon.start();
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
            return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished(2000);
    }
    // Closes the test's connections (while the application object still exists).
    void disconnectAll()
    {
        for (const QString &name : names)
            QDBusConnection::disconnectFromBus(name);
        names.clear();
    }
    // A new connection with its own name (so the bus sees separate clients).
    QDBusConnection connect(const QString &name)
    {
        names << name;
        return QDBusConnection::connectToBus(address, name);
    }

    QString address;

private:
    QProcess daemon;
    QStringList names;
};
