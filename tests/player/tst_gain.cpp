// The gain control: its icon's two sound waves follow the value, and the
// button mutes and restores.
#include "support/TestEnv.h"

#include "player/SVGIconEngine.h"
#include "player/WGain.h"
#include "shell/BButton.h"
#include "shell/WSlider.h"

#include <QIcon>
#include <QImage>

namespace {
// Two squares standing for the inner (left) and outer (right) wave.
const QByteArray WAVES = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                         "<g style=\"opacity: 1;\"><rect x='0' y='0' width='10' height='10' fill='#fff'/></g>"
                         "<g style=\"opacity: 0;\"><rect x='10' y='0' width='10' height='10' fill='#fff'/></g>"
                         "</svg>";
}

// Checks the gain control at two levels. IconText is tested as a plain function from SVG text and
// a value to new SVG text, and its result is also rendered to see what the opacities look like.
// The other tests work on a whole WGain through SetValue, whose second argument makes the value
// relative, and through clicks on its button.
class TestGain : public QObject
{
    Q_OBJECT
private slots:
    void opacities_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<int>("innerAlpha");
        QTest::addColumn<int>("outerAlpha");
        // The inner opacity is value / 50 and the outer is one less: 25 gives 0.5 and -0.5.
        // Drawing limits them to 0..1, so the alphas are 0.5 * 255, rounded to 128, and 0.
        QTest::newRow("25") << 25 << "0.5" << "-0.5" << 128 << 0;
        QTest::newRow("50") << 50 << "1" << "0" << 255 << 0;
        QTest::newRow("75") << 75 << "1.5" << "0.5" << 255 << 128;
        QTest::newRow("100") << 100 << "2" << "1" << 255 << 255;
        QTest::newRow("33") << 33 << "0.66" << "-0.34" << 168 << 0;
        // Zero is a case of its own: the formula of the other rows would give 0 for the inner
        // wave, but both are written as -1.
        QTest::newRow("0 mute") << 0 << "-1" << "-1" << 0 << 0;
    }

    void opacities()
    {
        QFETCH(int, value);
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(int, innerAlpha);
        QFETCH(int, outerAlpha);

        const QByteArray text = WGain::IconText(WAVES, value);
        // The rect's x is part of the searched text, which ties each opacity to its own wave;
        // swapped values would fail.
        QVERIFY(text.contains("<g style=\"opacity: " + inner.toUtf8() + ";\"><rect x='0'"));
        QVERIFY(text.contains("<g style=\"opacity: " + outer.toUtf8() + ";\"><rect x='10'"));

        // The icon takes ownership of the engine. At 20 x 10 one SVG unit is one pixel, so (5, 5)
        // and (15, 5) are the centres of the two squares.
        const QImage image = QIcon(new SVGIconEngine(text)).pixmap(20, 10).toImage();
        QVERIFY(qAbs(image.pixelColor(5, 5).alpha() - innerAlpha) <= 2);
        QVERIFY(qAbs(image.pixelColor(15, 5).alpha() - outerAlpha) <= 2);
    }

    void textWithoutStylesUnchanged()
    {
        const QByteArray plain = "<svg xmlns='http://www.w3.org/2000/svg'/>";
        QCOMPARE(WGain::IconText(plain, 80), plain);
    }

    void iconFollowsValue()
    {
        WGain gain;
        // The cache key changes when the button gets another icon, which shows a redraw without
        // comparing pixels.
        const qint64 before = gain.Button()->icon().cacheKey();
        gain.SetValue(80, false);
        const qint64 at80 = gain.Button()->icon().cacheKey();
        QVERIFY(at80 != before);
        gain.SetValue(-5, true);
        QCOMPARE(gain.Value(), 75);
        QVERIFY(gain.Button()->icon().cacheKey() != at80);
    }

    void muteRestores()
    {
        WGain gain;
        QSignalSpy changed(&gain, &WGain::Changed);
        gain.SetValue(70, false);
        gain.Button()->click();
        QCOMPARE(gain.Value(), 0);
        gain.Button()->click();
        // Unmuting goes to 50, not back to the 70 set before the mute. The three signals counted
        // below are for 70, 0 and 50.
        QCOMPARE(gain.Value(), 50);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.last().first().toInt(), 50);
    }

    void relativeStopsAtRange()
    {
        WGain gain;
        gain.SetValue(99, false);
        gain.SetValue(1, true);
        gain.SetValue(1, true);
        QCOMPARE(gain.Value(), 100);
    }
};

KV_TEST_MAIN(TestGain)
#include "tst_gain.moc"
