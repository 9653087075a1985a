// The loading pane: percentage, message and help button by progress, and
// finishing.
#include "support/TestEnv.h"

#include "player/MLoad.h"
#include "shell/Hosts.h"
#include "shell/WLoad.h"

#include <QLabel>
#include <QPushButton>

// The slots drive an MLoad pane inside a plain parent widget and read back its spinner, message
// and help button. SetProgress() opens the pane for values below 1 and closes it at 1, while
// Finish() closes it directly; a later SetProgress() opens it again. Each slot makes its own pane,
// which its parent widget deletes.
class TestLoad : public QObject
{
    Q_OBJECT
private slots:
    void progress_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("messageShown");
        QTest::newRow("35% without message") << 0.35 << "" << true << "35%" << false;
        QTest::newRow("0 with message") << 0.0 << "Error 404 while downloading from dl3" << true << "" << true;
        // 99.6 is rounded to 100 for display, yet the pane stays open, because closing depends on
        // the progress value and not on the rounded text.
        QTest::newRow("99.6% rounds up") << 0.996 << "" << true << "100%" << false;
        // At 1 the pane closes even though a message comes with it.
        QTest::newRow("1 finishes") << 1.0 << "late text" << false << "" << false;
    }

    void progress()
    {
        QFETCH(double, progress);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        QFETCH(QString, percent);
        QFETCH(bool, messageShown);

        QWidget area;
        area.resize(400, 300);
        auto *pane = new MLoad(&area);
        pane->resize(area.size());
        // isVisible() is true only when the parents are shown too, so the area is opened before
        // the pane is checked.
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(pane->isHidden());
        pane->SetProgress(progress, message);
        QCOMPARE(pane->isVisible(), shown);
        QCOMPARE(pane->Spinner()->isVisible(), shown);
        QCOMPARE(pane->Spinner()->Animating(), shown);
        QCOMPARE(pane->Spinner()->Text(), percent);
        QCOMPARE(pane->Message()->isVisible(), messageShown);
        QCOMPARE(pane->HelpButton()->isVisible(), messageShown);
        // The label's text is left unchecked while it is hidden.
        if (messageShown)
            QCOMPARE(pane->Message()->text(), message);
    }

    void finishStopsAndStays()
    {
        QWidget area;
        auto *pane = new MLoad(&area);
        area.show();
        pane->SetProgress(0.5, "");
        QVERIFY(pane->Spinner()->Animating());
        pane->Finish();
        QVERIFY(pane->isHidden());
        QVERIFY(pane->Finished());
        QVERIFY(!pane->Spinner()->Animating());
        pane->SetProgress(0.2, "again");   // a new wait opens it again
        QVERIFY(!pane->isHidden());
        QVERIFY(!pane->Finished());
        QCOMPARE(pane->Spinner()->Text(), QString("20%"));
    }

    void helpAddress()
    {
        // Three different hosts are set, so the address shows that the third one is used.
        Hosts::set("api.test", "cdn.test", "app.site.test");
        QCOMPARE(MLoad::HelpUrl().toString(), QString("https://app.site.test/player/"));
    }
};

KV_TEST_MAIN(TestLoad)
#include "tst_load.moc"
