// The time label: clock formats by item length and the remaining mode.
#include "support/TestEnv.h"

#include "player/LTime.h"
#include "player/WFoot.h"

// Checks the label both inside a WFoot, which picks the clock format from the item's length, and
// alone with the format passed in by hand. The mode is switched by real mouse clicks, as a user
// would do it. In both modes the total stays after the slash and only the first part changes.
class TestTime : public QObject
{
    Q_OBJECT
private slots:
    void formats_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("remaining");
        QTest::addColumn<QString>("text");
        // The item's length, not the position, sets the format, so the text keeps its shape during
        // playback: second 187 is 3:07 in a 300 s item but 03:07 in a 1200 s one.
        QTest::newRow("45 s item") << 45 << 7 << false << "07/45";
        QTest::newRow("59 s item") << 59 << 59 << false << "59/59";
        QTest::newRow("60 s item") << 60 << 5 << false << "0:05/1:00";
        QTest::newRow("5 min item") << 300 << 187 << false << "3:07/5:00";
        QTest::newRow("20 min item") << 1200 << 187 << false << "03:07/20:00";
        QTest::newRow("2 h item") << 7200 << 3723 << false << "1:02:03/2:00:00";
        QTest::newRow("remaining 45 s") << 45 << 5 << true << "-40/45";
        // 7200 - 3723 leaves 3477 s, which is 57:57; the hour is still written as 0 because the
        // total has hours.
        QTest::newRow("remaining 2 h") << 7200 << 3723 << true << "-0:57:57/2:00:00";
    }

    void formats()
    {
        QFETCH(int, duration);
        QFETCH(int, second);
        QFETCH(bool, remaining);
        QFETCH(QString, text);

        WFoot foot;
        foot.SetItem("item", duration, {});
        if (remaining)
            QTest::mouseClick(foot.Time(), Qt::LeftButton);
        QCOMPARE(foot.Time()->Remaining(), remaining);
        foot.SetPosition(second);
        QCOMPARE(foot.Time()->text(), text);
    }

    void clickToggles()
    {
        LTime time;
        QCOMPARE(time.text(), QString("00:00:00"));
        time.SetTotal(45, WFoot::ClockFormat(45));
        time.SetTime(5);
        QCOMPARE(time.text(), QString("05/45"));
        QTest::mouseClick(&time, Qt::LeftButton);   // redrawn at once, without a new second
        QCOMPARE(time.text(), QString("-40/45"));
        QTest::mouseClick(&time, Qt::LeftButton);
        QCOMPARE(time.text(), QString("05/45"));
    }
};

KV_TEST_MAIN(TestTime)
#include "tst_time.moc"
