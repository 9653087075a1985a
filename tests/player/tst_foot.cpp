// The foot bar: chapter label by position, title and slider on a new item, and
// positions that do not move a dragged handle.
#include "support/TestEnv.h"

#include "player/LTime.h"
#include "player/WFoot.h"

#include <QLabel>
#include <QMouseEvent>

// Drives a WFoot directly, with no player behind it: SetItem loads a title, a length in seconds
// and chapter marks, then SetPosition plays the part of playback. The results are read back from
// the foot's own labels and slider. Seeks are observed as valueChanged signals of the slider, so a
// test that counts them creates its spy only after the setup calls. Only the drag test shows the
// window, because it needs real geometry and mouse events.
class TestFoot : public QObject
{
    Q_OBJECT
private:
    // Uses isHidden, which reads the label's own flag; isVisible would be false throughout, since
    // the chapter test never shows the foot.
    static QString chapterShown(const WFoot &foot)
    {
        // The mark, then the name between isolate marks.
        return foot.ChapterLabel()->isHidden() ? QString("-") : foot.ChapterLabel()->text().mid(2).chopped(1);
    }

private slots:
    void chapter_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("seconds");   // positions played in this order
        QTest::addColumn<QStringList>("shown");    // chapter after each, "-" when hidden
        // A mark takes effect at its exact second: 59 still gives m0, 60 gives m60. The last mark
        // has no end, so 500 stays in m120.
        QTest::newRow("marks from 0") << QList<int>{0, 60, 120} << QList<int>{0, 59, 60, 119, 120, 500}
                                      << QStringList{"m0", "m0", "m60", "m60", "m120", "m120"};
        QTest::newRow("first mark at 30") << QList<int>{30, 90} << QList<int>{0, 29, 30, 89, 90}
                                          << QStringList{"-", "-", "m30", "m30", "m90"};
        // The chapter has to be found afresh for each position, not only moved forward: 95 gives
        // m90, 40 falls back to m30, and 10 lies before the first mark and hides the label.
        QTest::newRow("seek back and forth") << QList<int>{30, 90} << QList<int>{95, 40, 10, 35, 100}
                                             << QStringList{"m90", "m30", "-", "m30", "m90"};
        QTest::newRow("no marks") << QList<int>{} << QList<int>{0, 100} << QStringList{"-", "-"};
    }

    void chapter()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, seconds);
        QFETCH(QStringList, shown);

        ChapterMarks marks;
        for (int t : times)
            marks.append({QString("m%1").arg(t), t});
        WFoot foot;
        foot.SetItem("Lecture", 600, marks);
        // Even with a mark at 0 the label stays hidden until the first position arrives.
        QVERIFY(foot.ChapterLabel()->isHidden());
        for (int i = 0; i < seconds.size(); ++i) {
            foot.SetPosition(seconds.at(i));
            QCOMPARE(chapterShown(foot), shown.at(i));
        }
    }

    void newItemResets()
    {
        WFoot foot;
        foot.SetItem("First", 600, {{"intro", 0}});
        foot.SetPosition(100);
        foot.Slider()->SetDownloaded(300);
        // Created after the first item's calls, so only signals from the second SetItem count.
        // QSlider emits valueChanged when a smaller range clamps its value, and such a change must
        // not get out here.
        QSignalSpy seeks(foot.Slider(), &QSlider::valueChanged);
        foot.SetItem("Second", 90, {});
        QCOMPARE(seeks.count(), 0);   // a new item never asks for a seek
        QCOMPARE(foot.Slider()->maximum(), 90);
        QCOMPARE(foot.Slider()->value(), 0);
        QCOMPARE(foot.Slider()->Downloaded(), 0.0);
        QVERIFY(foot.ChapterLabel()->isHidden());
        QCOMPARE(foot.TitleLabel()->text(), QString(QChar(0x200E)) + QChar(0x2068) + "Second" + QChar(0x2069));
        QVERIFY(foot.Time()->text().endsWith("/1:30"));
    }

    void longTitleElided()
    {
        WFoot foot;
        foot.SetItem(QString(200, 'W'), 60, {});
        const QString shown = foot.TitleLabel()->text();
        QVERIFY(shown.startsWith(QChar(0x200E)));
        // The closing isolate mark comes after the ellipsis, so the text is shortened first and
        // wrapped afterwards; cutting the wrapped text would lose the mark.
        QVERIFY(shown.endsWith(QString(QChar(0x2026)) + QChar(0x2069)));
        QVERIFY(foot.TitleLabel()->fontMetrics().horizontalAdvance(shown.mid(1)) <= 300);
    }

    void draggedHandleStays()
    {
        WFoot foot;
        foot.resize(600, 125);
        foot.SetItem("Lecture", 600, {});
        foot.Slider()->SetDownloaded(600);
        foot.show();
        // The slider's width and height are read below, so the layout has to be settled first.
        QVERIFY(QTest::qWaitForWindowExposed(&foot));
        QSignalSpy seeks(foot.Slider(), &QSlider::valueChanged);
        WSlider *slider = foot.Slider();
        const QPoint at(slider->width() / 2, slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QVERIFY(foot.Dragging());
        // Taken after the press, so the test does not depend on which second the middle pixel maps
        // to.
        const int held = slider->sliderPosition();
        foot.SetPosition(10);
        foot.SetPosition(11);
        QCOMPARE(slider->sliderPosition(), held);
        QCOMPARE(seeks.count(), 0);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
        QVERIFY(!foot.Dragging());
        QCOMPARE(seeks.count(), 1);   // releasing seeks to the handle
        QCOMPARE(seeks.first().first().toInt(), held);
    }
};

KV_TEST_MAIN(TestFoot)
#include "tst_foot.moc"
