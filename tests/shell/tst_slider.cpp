// The slider: presses and drags limited to the downloaded part, the painted
// bar with its chapter gaps, and the chapter names in tooltips.
#include "support/TestEnv.h"

#include "shell/WSlider.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

// Mouse, wheel and help events are sent straight to a slider, and its position, value, signals,
// pixels or tooltip are then read back. Sizes and ranges mostly match, so that one pixel stands
// for one unit and x can be read as seconds. Drags are compared with a reference drag on a second
// slider instead of computed positions, which keeps handle geometry out of the expected values.
// Each test builds its own slider, so no state passes between them.
class TestSlider : public QObject
{
    Q_OBJECT
private:
    static void send(QWidget *w, QEvent::Type type, int x, Qt::MouseButtons buttons)
    {
        // Half the height puts the pointer on the bar: y is 6 in a slider 12 high. For a move, Qt
        // reports no changed button, only the buttons still held.
        const QPoint local(x, w->height() / 2);
        QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Position the handle takes when dragged to x with everything downloaded.
    static int positionAt(int x)
    {
        WSlider slider(0, 500, 0);
        slider.resize(500, 12);
        // The drag starts at 10 and is never released, so the position is read with the handle
        // still held. Callers press elsewhere, so the result must not depend on where the drag
        // began.
        send(&slider, QEvent::MouseButtonPress, 10, Qt::LeftButton);
        send(&slider, QEvent::MouseMove, x, Qt::LeftButton);
        return slider.sliderPosition();
    }

private slots:
    void pressBeyondDownloadIgnored()
    {
        WSlider slider(0, 500, 0);
        slider.resize(500, 12);
        slider.SetDownloaded(200);   // 0.4 of the range
        QSignalSpy pressed(&slider, &QSlider::sliderPressed);
        send(&slider, QEvent::MouseButtonPress, 250, Qt::LeftButton);
        // Both the signal and the position are checked before the release, so a press that moves
        // the handle and springs back is noticed too.
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(slider.sliderPosition(), 0);
        send(&slider, QEvent::MouseButtonRelease, 250, Qt::NoButton);
        QCOMPARE(slider.value(), 0);
    }

    void clickJumps()
    {
        WSlider slider(0, 500, 0);
        slider.resize(500, 12);
        slider.SetDownloaded(200);
        send(&slider, QEvent::MouseButtonPress, 150, Qt::LeftButton);
        send(&slider, QEvent::MouseButtonRelease, 150, Qt::NoButton);
        // 500 units over 500 pixels is about one unit per pixel; the margin of 8 allows for the
        // handle's width.
        QVERIFY(qAbs(slider.value() - 150) <= 8);
    }

    void dragStopsAtDownload()
    {
        WSlider slider(0, 500, 0);
        slider.resize(500, 12);
        slider.SetDownloaded(200);
        send(&slider, QEvent::MouseButtonPress, 100, Qt::LeftButton);
        send(&slider, QEvent::MouseMove, 400, Qt::LeftButton);
        QCOMPARE(slider.sliderPosition(), positionAt(200));
        // Guards the comparison above, which would prove little if the reference drag gave the
        // same position for 200 and 250.
        QVERIFY(slider.sliderPosition() < positionAt(250));
        // The same drag goes on without a release, so having hit the limit must not hold the
        // handle there.
        send(&slider, QEvent::MouseMove, 150, Qt::LeftButton);   // inside the limit moves freely
        QCOMPARE(slider.sliderPosition(), positionAt(150));
    }

    // One notch scrolls three single steps; forward steps stop at the
    // downloaded seconds, backward ones are free.
    void wheelStopsAtDownload_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("expected");
        QTest::newRow("at the limit, forward stays") << 40 << 40 << 120 << 40;
        // Three steps from 38 would give 41, which is cut to the 40 seconds held.
        QTest::newRow("near the limit, forward stops there") << 38 << 40 << 120 << 40;
        QTest::newRow("well inside, forward moves") << 30 << 40 << 120 << 33;
        QTest::newRow("at the limit, backward moves") << 40 << 40 << -120 << 37;
        // Here 98 plus 3 is 101, and the end of the range and the held part both stop it at 100.
        QTest::newRow("everything held") << 98 << 100 << 120 << 100;
    }
    void wheelStopsAtDownload()
    {
        QFETCH(int, value);
        QFETCH(int, held);
        QFETCH(int, angle);
        QFETCH(int, expected);
        WSlider slider(0, 100, value);
        slider.resize(500, 12);
        slider.SetDownloaded(held);
        QSignalSpy changed(&slider, &QSlider::valueChanged);
        const QPointF at(250, 6);
        QWheelEvent wheel(at, slider.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        QCOMPARE(slider.value(), expected);
        // Passing through 41 and returning to 40 would leave the right final value, but the
        // recorded signals would show it. In these rows the start never exceeds the held part, so
        // the bound equals held.
        for (const auto &args : changed)   // no seek beyond the limit on the way
            QVERIFY(args.at(0).toInt() <= std::max(value, held));
    }

    void downloadedFraction()
    {
        WSlider slider(0, 0, 0);
        slider.SetDownloaded(30);
        QCOMPARE(slider.Downloaded(), 0.0);   // an empty range holds nothing
        slider.setRange(0, 120);
        // Set again once the range is known: 30 of 120 gives 0.25.
        slider.SetDownloaded(30);
        QCOMPARE(slider.Downloaded(), 0.25);
    }

    void paintedGaps_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("colour");   // empty: nothing painted
        // A gap covers the mark's pixel and the one before it, as at 299 and 300. The mark at 0
        // has no pixel before it, so only pixel 0 is empty.
        QTest::newRow("gap at the first mark") << 0 << "";
        QTest::newRow("played after it") << 1 << "#966834";
        QTest::newRow("played before the gap") << 298 << "#966834";
        QTest::newRow("gap before the second mark") << 299 << "";
        QTest::newRow("the second mark's pixel") << 300 << "";
        QTest::newRow("played after the gap") << 301 << "#966834";
        QTest::newRow("downloaded") << 500 << "#cccccc";
        QTest::newRow("not downloaded") << 580 << "#555555";
        QTest::newRow("last pixel") << 599 << "#555555";
    }

    void paintedGaps()
    {
        QFETCH(int, x);
        QFETCH(QString, colour);
        const ChapterMarks marks{{"Start", 0}, {"Middle", 300}};
        // At one pixel per second, the bar is played up to about 400, downloaded up to 540 and
        // grey beyond, so 500 and 580 fall well inside their parts.
        WSlider slider(0, 600, 400);
        slider.SetMarks(&marks);
        slider.SetDownloaded(540);
        slider.resize(600, 12);
        QImage image(slider.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Without the flag for the window background, pixels the slider leaves alone stay
        // transparent, which is how a gap is told from a painted colour.
        slider.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int row : {5, 6}) {   // the bar's two rows
            const QColor pixel = image.pixelColor(x, row);
            // QColor::name gives lower-case "#rrggbb", so the expected colours are written that
            // way.
            QCOMPARE(pixel.alpha() == 0 ? QString() : pixel.name(), colour);
        }
        // The row just above the bar must be empty, which pins the bar's upper edge.
        QCOMPARE(image.pixelColor(x, 4).alpha(), 0);
    }

    void markTooltips_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("tip");
        QTest::newRow("inside the first chapter") << 100 << "Start";
        // 299 lies one pixel before the mark, in its gap, and already belongs to the chapter that
        // follows.
        QTest::newRow("at the second mark") << 299 << "Middle";
        QTest::newRow("inside the second chapter") << 320 << "Middle";
    }

    void markTooltips()
    {
        QFETCH(int, x);
        QFETCH(QString, tip);
        const ChapterMarks marks{{"Start", 0}, {"Middle", 300}};
        WSlider slider(0, 600, 0);
        slider.SetMarks(&marks);
        slider.resize(600, 12);
        slider.show();
        // QToolTip::text is empty unless a tip is visible, so the slider has to be on screen
        // before the help event is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QHelpEvent help(QEvent::ToolTip, QPoint(x, 6), slider.mapToGlobal(QPoint(x, 6)));
        QVERIFY(QApplication::sendEvent(&slider, &help));
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }

    void tooltipBeforeFirstMark()
    {
        const ChapterMarks marks{{"Later", 300}};
        WSlider slider(0, 600, 0);
        slider.SetMarks(&marks);
        slider.resize(600, 12);
        // Before the first mark the answer is a single space, not an empty string; QToolTip takes
        // an empty text as a request to hide.
        QCOMPARE(slider.MarkAt(100), QString(" "));
        QCOMPARE(slider.MarkAt(299), QString("Later"));
    }
};

KV_TEST_MAIN(TestSlider)
#include "tst_slider.moc"
