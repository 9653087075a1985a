// The panes: delayed search of WSPane (one search after the last of quick
// edits, list hidden and spinner shown meanwhile, closing shows every row),
// and the side panel's navigation between its screens.
#include "shell/BButton.h"
#include "content/SCourse.h"
#include "content/WContent.h"
#include "content/WSegment.h"
#include "content/WSide.h"
#include "library/SCourses.h"
#include "library/WWelcome.h"
#include "settings/SSettings.h"
#include "shell/Config.h"
#include "shell/WLoad.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

namespace {
// A pane that records the searches it is asked to run.
class Recorder : public SCourse
{
public:
    QStringList filters;
    QElapsedTimer sinceEdit;
    // Milliseconds from the last restart of sinceEdit to the latest search; -1 until a search has
    // run.
    qint64 delay = -1;
    void search(const QString &filter) override
    {
        filters << filter;
        delay = sinceEdit.elapsed();
        // The real filtering still runs, so the test can check the rows as well as the recorded
        // calls.
        SCourse::search(filter);
    }
};

// The names differ in case and only "beta" contains "bet", so a single row must remain after the
// search.
const char *const ROWS = R"([
  {"type":"txt","stat":1,"name":"Alpha"},
  {"type":"seg","stat":1,"name":"Part"},
  {"type":"txt","stat":1,"name":"beta"},
  {"type":"txt","stat":1,"name":"Gamma"}])";
} // namespace

class TestPanes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without its database.
        QVERIFY(TestEnv::openDatabase());
    }

    void quickEditsRunOneSearchAfterTheLast()
    {
        Recorder pane;
        pane.resize(350, 500);
        pane.build(QDir(), QJsonObject(), QJsonDocument::fromJson(ROWS).array(), QJsonObject());
        // Polls instead of checking once, so the pane may also become visible after build() has
        // returned. The visibility checks below depend on it.
        QTRY_VERIFY(pane.isVisible());

        QTest::mouseClick(pane.searchButton, Qt::LeftButton);
        QVERIFY(pane.searchBox->isVisible());
        QVERIFY(!pane.titleRow->isVisible());
        // The mixed case shows that the pane lowers the text before searching: "BeT" must arrive
        // as "bet".
        for (const char *key : {"B", "e", "T"}) {
            QTest::keyClicks(pane.searchText, key);
            // Restarted after every key, so the recorded delay counts from the last one. It starts
            // just after the pane's own timer and can thus read slightly short; 5 % of 1500 is 75,
            // which leaves 1425, still above the 1400 demanded below.
            pane.sinceEdit.start();
            QVERIFY(!pane.scroll->isVisible());
            QVERIFY(pane.loading->isVisible());
            QVERIFY(pane.loading->Animating());
            QVERIFY(pane.searchDelay.isActive());
            QCOMPARE(pane.searchDelay.interval(), 1500);
            // With the timer restarted by each key, no search may have run between the edits.
            QVERIFY(pane.filters.isEmpty());
        }
        // Returns as soon as the first search is recorded; 5000 ms leaves ample room over the 1500
        // ms delay.
        QTRY_COMPARE_WITH_TIMEOUT(pane.filters.size(), 1, 5000);
        QCOMPARE(pane.filters[0], QString("bet"));
        // The delay counts from the last edit (coarse timers may fire 5 % early).
        QVERIFY2(pane.delay >= 1400, qPrintable(QString::number(pane.delay)));
        QVERIFY(pane.scroll->isVisible());
        QVERIFY(!pane.loading->isVisible());
        QStringList shown;
        // isHidden() reads the row's own hidden state, whereas isVisible() would also depend on
        // the widgets around it.
        for (WContent *r : pane.items())
            if (!r->isHidden())
                shown << r->name();
        QCOMPARE(shown, QStringList({"beta"}));

        QTest::mouseClick(pane.closeButton, Qt::LeftButton);
        // Closing searches with an empty filter directly, without the delay, so the entry is there
        // right after the click.
        QCOMPARE(pane.filters.last(), QString());
        QVERIFY(pane.searchText->text().isEmpty());
        QVERIFY(pane.titleRow->isVisible());
        QVERIFY(!pane.searchBox->isVisible());
        for (WContent *r : pane.items())
            QVERIFY2(!r->isHidden(), qPrintable(r->name()));
    }

    void closingDuringTheDelayShowsTheList()
    {
        Recorder pane;
        pane.build(QDir(), QJsonObject(), QJsonDocument::fromJson(ROWS).array(), QJsonObject());
        QTest::mouseClick(pane.searchButton, Qt::LeftButton);
        // The edit starts the delay, and the click that follows closes the search long before the
        // 1.5 s are over.
        QTest::keyClicks(pane.searchText, "x");
        QTest::mouseClick(pane.closeButton, Qt::LeftButton);
        QVERIFY(!pane.searchDelay.isActive());
        QVERIFY(pane.scroll->isVisible());
        QVERIFY(!pane.loading->isVisible());
        // The one recorded filter is the empty one from closing. As the timer is also inactive,
        // the typed "x" can no longer be searched for.
        QCOMPARE(pane.filters, QStringList({QString()}));
    }

    void sideNavigation()
    {
        WSide side;
        side.resize(350, 600);
        side.show();
        // The window's first picture already holds the library (here the
        // welcome view), before the other screens are built.
        QVERIFY(side.welcome->isVisible());
        side.connectScreens();
        QCOMPARE(side.objectName(), QString("side"));
        // Equal minimum and maximum widths mean that the side panel cannot be resized
        // horizontally.
        QCOMPARE(side.minimumWidth(), 350);
        QCOMPARE(side.maximumWidth(), 350);
        // An empty library: the welcome view stands in for it.
        QVERIFY(side.welcome->isVisible());
        QVERIFY(!side.library->isVisible());

        // The library was just found hidden, yet its button is clicked directly: the navigation
        // must work from there while the welcome view is showing.
        QTest::mouseClick(side.library->downloadsButton, Qt::LeftButton);
        QVERIFY(side.downloads->isVisible());
        QVERIFY(!side.welcome->isVisible() && !side.settings->isVisible());
        QTest::mouseClick(side.downloads->back, Qt::LeftButton);
        // Going back must lead to the welcome view again, not to the empty library.
        QVERIFY(side.welcome->isVisible() && !side.downloads->isVisible());

        QTest::mouseClick(side.library->settingsButton, Qt::LeftButton);
        QVERIFY(side.settings->isVisible());
        QVERIFY(!side.downloads->isVisible());
        QTest::mouseClick(side.settings->back, Qt::LeftButton);
        QVERIFY(side.welcome->isVisible());

        side.showCourse(QDir(), QJsonObject{{"name", "C"}}, QJsonDocument::fromJson(ROWS).array(), QJsonObject());
        QVERIFY(side.course->isVisible());
        QVERIFY(!side.welcome->isVisible() && !side.library->isVisible());
        // U+2068 and U+2069 are Unicode's first strong isolate and its closing mark. They keep the
        // direction of a name from reordering the text around it.
        QCOMPARE(side.course->title->text(), QChar(0x2068) + QString("C") + QChar(0x2069));   // an isolated name
    }

    void followsTheInterfaceDirection()
    {
        // QIcon has no equality operator, so icons are compared by the images they render at the
        // same size.
        auto image = [](const QIcon &icon) { return icon.pixmap(18, 18).toImage(); };
        const QImage left = image(QIcon(":/img/a1l.svg")), right = image(QIcon(":/img/a1r.svg"));
        // If the icons failed to load or looked alike, the comparisons below would prove nothing.
        QVERIFY(!left.isNull() && left != right);
        // WPane picks its arrow in the constructor, so the setting has to change before the
        // widgets are built, and each direction needs new ones.
        CONFIG->ltr = false;
        WSide side;
        QCOMPARE(side.layoutDirection(), Qt::RightToLeft);
        // The temporary pane lives until the end of the full expression, long enough for its
        // button's icon to be rendered.
        QCOMPARE(image(WPane().back->icon()), right);
        CONFIG->ltr = true;
        WSide ltr;
        QCOMPARE(ltr.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(image(WPane().back->icon()), left);
    }
};

KV_TEST_MAIN(TestPanes)
#include "tst_panes.moc"
