// One program per data folder: a later start hands its argument to the
// running one and ends; other data folders, stale sockets and hostile
// messages.
#include "shell/SingleInstance.h"
#include "support/TestEnv.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <thread>

class TestInstance : public QObject
{
    Q_OBJECT

    QString folder(const char *name) const { return TestEnv::root() + "/" + name; }

    // A later start, as its own process would make it: blocking, on another
    // thread, while this thread's events let the running side answer.
    static bool laterStart(const QString &dataFolder, const QString &argument)
    {
        std::atomic<bool> taken{false}, ended{false};
        std::thread start([&] {
            SingleInstance later(dataFolder);
            taken = later.handOver(argument);
            ended = true;
        });
        const bool done = QTest::qWaitFor([&] { return ended.load(); }, 20000);
        start.join();
        return done && taken;
    }

private slots:
    void laterStartHandsOver_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("received");
        QTest::newRow("package file") << "/home/u/course.kvpkg" << "/home/u/course.kvpkg";
        QTest::newRow("relative path made absolute") << "course.kvpkg" << QDir::current().absoluteFilePath("course.kvpkg");
        QTest::newRow("no argument") << "" << "";
        QTest::newRow("non-Latin name") << "/home/u/دوره.kvpkg" << "/home/u/دوره.kvpkg";
    }
    void laterStartHandsOver()
    {
        QFETCH(QString, argument);
        QFETCH(QString, received);
        SingleInstance running(folder("data-a"));
        QVERIFY(!running.handOver(QString()));
        QVERIFY(running.isListening());
        QSignalSpy got(&running, &SingleInstance::Received);
        running.deliver();
        QVERIFY(laterStart(folder("data-a"), argument));
        QTRY_COMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).toString(), received);
    }

    // Another data folder is another program: the start goes on by itself.
    void otherDataFolderStartsItsOwn()
    {
        SingleInstance running(folder("data-a"));
        QVERIFY(!running.handOver(QString()));
        QSignalSpy got(&running, &SingleInstance::Received);
        running.deliver();
        SingleInstance other(folder("data-b"));
        QVERIFY(!other.handOver("/x.kvpkg"));
        QVERIFY(other.isListening());
        QCoreApplication::processEvents();
        QCOMPARE(got.count(), 0);
        QVERIFY(SingleInstance::socketPath(folder("data-a")) != SingleInstance::socketPath(folder("data-b")));
    }

    // A program that ended without cleaning up left its socket file.
    void staleSocketIsTakenOver()
    {
        const QString path = SingleInstance::socketPath(folder("data-c"));
        {
            QLocalServer gone;
            QVERIFY(gone.listen(path));
        }
        QFile stale(path);   // as after a crash: the file stays, nobody listens
        if (!stale.exists())
            QVERIFY(stale.open(QIODevice::WriteOnly));
        SingleInstance start(folder("data-c"));
        QVERIFY(!start.handOver(QString()));
        QVERIFY(start.isListening());
    }

    // Messages before the window exists wait; hostile ones are dropped.
    void messagesWaitAndHostileOnesAreDropped()
    {
        SingleInstance running(folder("data-d"));
        QVERIFY(!running.handOver(QString()));
        QSignalSpy got(&running, &SingleInstance::Received);

        QLocalSocket flood;   // no line end within the limit
        flood.connectToServer(SingleInstance::socketPath(folder("data-d")));
        QVERIFY(flood.waitForConnected(1000));
        flood.write(QByteArray(SingleInstance::MAX_MESSAGE + 100, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);

        QVERIFY(laterStart(folder("data-d"), "/early.kvpkg"));
        QCoreApplication::processEvents();
        QCOMPARE(got.count(), 0);   // the window is not there yet
        running.deliver();
        QCOMPARE(got.count(), 1);
        QCOMPARE(got.at(0).at(0).toString(), QString("/early.kvpkg"));
    }
};

KV_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
