// The daily download window: inside or not and when to look again, and the
// screen following it with an injected clock (notices, pause button, timer).

#include "DownloadFixture.h"
#include "downloads/DownloadWindow.h"

#include <QLabel>

namespace {
QDateTime at(int h, int m, int s, int ms, int day = 10)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms));
}
constexpr qint64 HOUR = 3600 * 1000;
} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
    DownloadFixture f;

private slots:
    void initTestCase() { QVERIFY(f.reset()); }

    void check_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("till");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("22-24 at 23:59:59.999") << 22 << 24 << at(23, 59, 59, 999) << true << qint64(1001);
        QTest::newRow("22-24 at 00:00:00") << 22 << 24 << at(0, 0, 0, 0) << false << 22 * HOUR + 1000;
        QTest::newRow("22-24 at 22:00:00.000") << 22 << 24 << at(22, 0, 0, 0) << false << qint64(1000);
        QTest::newRow("22-24 at 22:00:00.001") << 22 << 24 << at(22, 0, 0, 1) << true << 2 * HOUR - 1 + 1000;
        QTest::newRow("22-24 at 00:00:01") << 22 << 24 << at(0, 0, 1, 0) << false << 22 * HOUR - 1000 + 1000;
        QTest::newRow("1-5 after the window") << 1 << 5 << at(6, 0, 0, 0) << false << 19 * HOUR + 1000;
        QTest::newRow("1-5 before the window") << 1 << 5 << at(0, 30, 0, 0) << false << HOUR / 2 + 1000;
        QTest::newRow("8-9 at its end") << 8 << 9 << at(9, 0, 0, 0) << false << 23 * HOUR + 1000;
        QTest::newRow("0-24 at noon") << 0 << 24 << at(12, 0, 0, 0) << true << 12 * HOUR + 1000;
    }
    void check()
    {
        QFETCH(int, from);
        QFETCH(int, till);
        QFETCH(QDateTime, now);
        QFETCH(bool, inside);
        QFETCH(qint64, delay);
        const DownloadWindow w = DownloadWindow::at(from, till, now);
        QCOMPARE(w.inside, inside);
        QCOMPARE(w.delayMs, delay);
    }

    // The screen asks its clock: the timer is armed for the next edge, and
    // each check shows whether the window is open on the pause button.
    void screenFollowsItsClock()
    {
        SDownloads *s = f.build();
        QVERIFY(s->offNotice->isVisibleTo(s));
        QVERIFY(!s->pauseButton->isVisibleTo(s));
        f.now = at(23, 59, 59, 999);
        s->setSchedule(22, 24);
        QVERIFY(!s->offNotice->isVisibleTo(s));
        QVERIFY(s->pauseButton->isVisibleTo(s));
        QVERIFY(s->inWindow());
        QVERIFY(s->windowTimer.isActive());
        QCOMPARE(s->windowTimer.interval(), 1001);
        const QImage open = s->pauseButton->icon().pixmap(18, 18).toImage();
        // The timer fires one second after midnight: outside until 22:00:01.
        f.now = at(0, 0, 1, 0, 11);
        s->checkWindow();
        QVERIFY(!s->inWindow());
        QCOMPARE(s->windowTimer.interval(), int(22 * HOUR));
        QVERIFY(s->pauseButton->icon().pixmap(18, 18).toImage() != open);
        // Off: the notice shows, the button hides, no timer.
        s->setSchedule(-1, 0);
        QVERIFY(s->offNotice->isVisibleTo(s));
        QVERIFY(!s->pauseButton->isVisibleTo(s));
        QVERIFY(!s->windowTimer.isActive());
        QVERIFY(!s->inWindow());
    }
};

KV_TEST_MAIN(TestWindow)
#include "tst_window.moc"
