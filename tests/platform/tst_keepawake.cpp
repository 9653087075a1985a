// Keep-awake on a private bus with a fake ScreenSaver and a fake logind served
// by another thread: each state takes its inhibition and releases the previous
// one; answers that arrive after a change are given back; no bus, no service:
// nothing happens.

#include "PrivateBus.h"
#include "platform/KeepAwake.h"
#include "support/TestEnv.h"

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The two fake services; their objects live in the service thread. Every field
// is guarded by lock (the test thread reads them).
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QMutex lock;
    QSet<uint> cookies;   // guarded by lock
    uint next = 0;        // guarded by lock

    int active()
    {
        QMutexLocker l(&lock);
        return cookies.size();
    }

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        QMutexLocker l(&lock);
        cookies.insert(++next);
        return next;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker l(&lock);
        cookies.remove(cookie);
    }
};

class FakeLogin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QMutex lock;
    QList<int> readEnds;   // guarded by lock: one per inhibitor handed out
    QString lastWhat, lastMode;   // guarded by lock

    ~FakeLogin() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }
    // Inhibitors whose descriptor the client still holds (its write end is open).
    int active()
    {
        QMutexLocker l(&lock);
        int n = 0;
        for (int fd : readEnds) {
            pollfd p{fd, POLLIN, 0};
            const bool closed = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLIN));
            n += closed ? 0 : 1;
        }
        return n;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &, const QString &mode)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return QDBusUnixFileDescriptor();
        QDBusUnixFileDescriptor handed(ends[1]);   // keeps its own duplicate
        ::close(ends[1]);
        QMutexLocker l(&lock);
        readEnds << ends[0];
        lastWhat = what;
        lastMode = mode;
        return handed;
    }
};

class ServiceThread : public QThread
{
public:
    explicit ServiceThread(const QString &address) : address(address) {}
    FakeScreenSaver *screenSaver = nullptr;
    FakeLogin *login = nullptr;
    QSemaphore ready;

protected:
    void run() override
    {
        FakeScreenSaver s;
        FakeLogin l;
        {
            QDBusConnection c = QDBusConnection::connectToBus(address, "fakes");
            c.registerService("org.freedesktop.ScreenSaver");
            c.registerService("org.freedesktop.login1");
            c.registerObject("/org/freedesktop/ScreenSaver", &s, QDBusConnection::ExportAllSlots);
            c.registerObject("/org/freedesktop/login1", &l, QDBusConnection::ExportAllSlots);
        }
        screenSaver = &s;
        login = &l;
        ready.release();
        exec();
        QDBusConnection::disconnectFromBus("fakes");
        screenSaver = nullptr;
        login = nullptr;
    }

private:
    QString address;
};

class TestKeepAwake : public QObject
{
    Q_OBJECT

private:
    PrivateBus bus;
    ServiceThread *services = nullptr;

    int display() { return services->screenSaver->active(); }
    int idle() { return services->login->active(); }

private slots:
    void initTestCase()
    {
        if (!bus.start())
            KV_SKIP("dbus-daemon is not available");
        services = new ServiceThread(bus.address);
        services->start();
        QVERIFY(services->ready.tryAcquire(1, 5000));
    }

    void cleanupTestCase()
    {
        if (services) {
            services->quit();
            services->wait();
            delete services;
        }
        bus.disconnectAll();
    }

    void statesTakeAndRelease()
    {
        QDBusConnection c = bus.connect("player1");
        {
            KeepAwake awake(c, c);
            awake.setState(KeepAwake::Display);   // a video plays
            QTRY_COMPARE(display(), 1);
            QTRY_VERIFY(awake.holdsDisplay());
            QCOMPARE(idle(), 0);

            awake.setState(KeepAwake::Idle);   // paused: display released, idle sleep blocked
            QTRY_COMPARE(display(), 0);
            QTRY_COMPARE(idle(), 1);
            QTRY_VERIFY(awake.holdsIdle());
            {
                QMutexLocker l(&services->login->lock);
                QCOMPARE(services->login->lastWhat, QString("idle"));
                QCOMPARE(services->login->lastMode, QString("block"));
            }

            awake.setState(KeepAwake::Idle);   // the same state asks nothing new
            awake.setState(KeepAwake::Display);   // playing again
            QTRY_COMPARE(idle(), 0);
            QTRY_COMPARE(display(), 1);
        }
        // Gone with its owner.
        QTRY_COMPARE(display(), 0);
        QTRY_COMPARE(idle(), 0);
    }

    void answersAfterAChangeAreGivenBack()
    {
        KeepAwake awake(bus.connect("player2"), bus.connect("player2"));
        QSignalSpy settled(&awake, &KeepAwake::Settled);
        awake.setState(KeepAwake::Display);
        awake.setState(KeepAwake::Idle);
        awake.setState(KeepAwake::Display);
        QTRY_COMPARE(settled.count(), 3);
        QTRY_COMPARE(display(), 1);
        QTRY_COMPARE(idle(), 0);
        QVERIFY(awake.holdsDisplay());
        QVERIFY(!awake.holdsIdle());
        awake.setState(KeepAwake::None);
        QTRY_COMPARE(display(), 0);
    }

    void withoutServicesNothingHappens()
    {
        // A bus without the services, and no bus at all.
        PrivateBus empty;
        QVERIFY(empty.start());
        QDBusConnection c = empty.connect("lonely");
        KeepAwake awake(c, c);
        QSignalSpy settled(&awake, &KeepAwake::Settled);
        awake.setState(KeepAwake::Display);
        QTRY_COMPARE(settled.count(), 1);
        QVERIFY(!awake.holdsDisplay());
        awake.setState(KeepAwake::Idle);
        QTRY_COMPARE(settled.count(), 2);
        QVERIFY(!awake.holdsIdle());
        empty.disconnectAll();

        QDBusConnection none = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none");
        KeepAwake offline(none, none);
        QSignalSpy answered(&offline, &KeepAwake::Settled);
        offline.setState(KeepAwake::Display);
        QTRY_COMPARE(answered.count(), 1);   // asked nobody, and said so
        QVERIFY(!offline.holdsDisplay());
        offline.setState(KeepAwake::Idle);
        QTRY_COMPARE(answered.count(), 2);
        QVERIFY(!offline.holdsDisplay() && !offline.holdsIdle());
        QDBusConnection::disconnectFromBus("none");
    }
};

KV_TEST_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
