// The MPRIS2 service of the media key on a private bus: commands from the bus
// reach the window's play/pause path, the root properties, PlaybackStatus and
// its change signal, and the quiet behaviour without a bus.

#include "PrivateBus.h"
#include "controller/Win.h"
#include "platform/KeepAwake.h"
#include "platform/MediaKeys.h"
#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

// Started before the application object, so that the session bus of the whole
// process (and of the window) is the private one.
static PrivateBus *BUS = nullptr;

class TestMediaKeys : public QObject
{
    Q_OBJECT

private:
    PrivateBus &bus = *BUS;
    MediaKeys *keys = nullptr;
    QDBusConnection client{QString()};

    // An asynchronous call from the client connection (the service answers on
    // this same thread, so a blocking call would dead-lock until its time-out).
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(keys->serviceName(), MediaKeys::PATH, interface, method);
        m.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(m);
        QDBusPendingCallWatcher watcher(pending);
        QSignalSpy done(&watcher, &QDBusPendingCallWatcher::finished);
        if (!watcher.isFinished())
            done.wait(5000);
        return pending.reply();
    }
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call("org.freedesktop.DBus.Properties", "Get", {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

private slots:
    void initTestCase()
    {
        if (bus.address.isEmpty())
            KV_SKIP("dbus-daemon is not available");
        keys = new MediaKeys(bus.connect("player"), this);
        client = bus.connect("desktop");
        QVERIFY(keys->registered());
        QCOMPARE(keys->serviceName(), QString("org.mpris.MediaPlayer2.kestrova"));
    }

    void cleanupTestCase()
    {
        delete keys;
        keys = nullptr;
        bus.disconnectAll();
    }

    void commandsReachPlayPause_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("mode");
        QTest::newRow("PlayPause toggles") << "PlayPause" << -1;
        QTest::newRow("Play plays") << "Play" << 1;
        QTest::newRow("Pause pauses") << "Pause" << 0;
    }
    void commandsReachPlayPause()
    {
        QFETCH(QString, method);
        QFETCH(int, mode);
        QSignalSpy spy(keys, &MediaKeys::Command);
        const QDBusMessage reply = call("org.mpris.MediaPlayer2.Player", method);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), mode);
    }

    void raise()
    {
        QSignalSpy spy(keys, &MediaKeys::Raise);
        QCOMPARE(call("org.mpris.MediaPlayer2", "Raise").type(), QDBusMessage::ReplyMessage);
        QCOMPARE(spy.count(), 1);
    }

    void rootProperties()
    {
        QCOMPARE(property("org.mpris.MediaPlayer2", "DesktopEntry").toString(), QString("org.kestrova.Kestrova"));
        QCOMPARE(property("org.mpris.MediaPlayer2", "CanRaise").toBool(), true);
        QCOMPARE(property("org.mpris.MediaPlayer2.Player", "CanPause").toBool(), true);
    }

    void playbackStatusFollowsSession()
    {
        QSignalSpy changed(this, SIGNAL(propertiesChanged()));
        QVERIFY(client.connect(QString(), MediaKeys::PATH, "org.freedesktop.DBus.Properties",
                               "PropertiesChanged", this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
        keys->setPlaying(true);
        QTRY_COMPARE(property("org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString(), QString("Playing"));
        QTRY_COMPARE(lastStatus, QString("Playing"));
        keys->setPlaying(false);
        QTRY_COMPARE(lastStatus, QString("Paused"));
        QCOMPARE(property("org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString(), QString("Paused"));
    }

    void secondInstanceTakesItsOwnName()
    {
        MediaKeys other(bus.connect("second"), nullptr);
        QVERIFY(other.registered());
        QVERIFY(other.serviceName().startsWith("org.mpris.MediaPlayer2.kestrova.instance"));
    }

    void withoutBusNothingHappens()
    {
        MediaKeys none(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"), nullptr);
        QVERIFY(!none.registered());
        none.setPlaying(true);   // no crash, no call
        QDBusConnection::disconnectFromBus("none");
    }

    void windowServesTheSessionBus()
    {
        // The window's own service sits on the session bus; here that is the private one.
        QVERIFY(TestEnv::openDatabase());
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
        delete keys;   // frees the plain name for the window
        keys = nullptr;
        Win win;
        keys = win.findChild<MediaKeys *>();
        struct Forget {   // the window owns its service: not ours to delete later
            MediaKeys *&keys;
            ~Forget() { keys = nullptr; }
        } forget{keys};
        QVERIFY(keys);
        QVERIFY(keys->registered());
        // A key press on the bus runs the window's play/pause path. Nothing is
        // open, so nothing plays, but that path sets the keep-awake state.
        auto *awake = win.findChild<KeepAwake *>();
        QVERIFY(awake);
        QCOMPARE(awake->state(), KeepAwake::None);
        QSignalSpy spy(keys, &MediaKeys::Command);
        QCOMPARE(call("org.mpris.MediaPlayer2.Player", "PlayPause").type(), QDBusMessage::ReplyMessage);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), -1);
        QTRY_COMPARE(awake->state(), KeepAwake::Idle);
    }

public slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface == "org.mpris.MediaPlayer2.Player" && changed.contains("PlaybackStatus"))
            lastStatus = changed.value("PlaybackStatus").toString();
        emit propertiesChanged();
    }

signals:
    void propertiesChanged();

private:
    QString lastStatus;
};

int main(int argc, char **argv)
{
    TestEnv::isolate();
    PrivateBus bus;
    if (bus.start())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    BUS = &bus;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestEnv::prepareApplication();
    TestMediaKeys tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mediakeys.moc"
