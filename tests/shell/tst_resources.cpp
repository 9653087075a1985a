// Built-in resources: the interface fonts and their symbols, every icon the
// interface names, the window icon and logo, and the gain icon's wave styles.
#include "player/WGain.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSvgRenderer>

namespace {
// Size at which icons are checked: the middle of the 10..26 px they are shown at.
constexpr int ICON_PIXELS = 18;
// A pixel counts as drawn from this alpha on (anti-aliased edges are fainter).
constexpr int DRAWN_ALPHA = 64;

QByteArray resource(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QImage render(const QByteArray &svg, const QColor &background, int size = ICON_PIXELS)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QSvgRenderer renderer(svg);
    QPainter p(&img);
    renderer.render(&p);
    return img;
}

int drawnPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) >= DRAWN_ALPHA;
    return n;
}

// Pixels that stand out from the background by at least a third of the grey scale.
int contrastingPixels(const QImage &img, const QColor &background)
{
    const int bg = qGray(background.rgb());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAbs(qGray(img.pixel(x, y)) - bg) >= 85;
    return n;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void faces_data();
    void faces();
    void registeredFamilies();
    void symbols();
    void icons_data();
    void icons();
    void skin_data();
    void skin();
    void timeEditArrows();
    void volumeWaves_data();
    void volumeWaves();
    void volumeStylesOnce();
};

void TestResources::faces_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("arabicScript");
    QTest::newRow("regular") << ":/font/fn.ttf" << "kvfont" << "Regular" << false << true;
    QTest::newRow("bold") << ":/font/fb.ttf" << "kvfont" << "Bold" << true << true;
    QTest::newRow("thin") << ":/font/ft.ttf" << "Roboto" << "Thin" << false << false;
}

// Each file carries the family the style sheet and the renderers ask for, and
// the letters of the interface languages.
void TestResources::faces()
{
    QFETCH(QString, file);
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(bool, bold);
    QFETCH(bool, arabicScript);

    QRawFont font(resource(file), 20);
    QVERIFY2(font.isValid(), qPrintable(file));
    QCOMPARE(font.familyName(), family);
    QCOMPARE(font.styleName(), style);
    QCOMPARE(font.weight() >= QFont::Bold, bold);
    for (QChar c : QString("AZaz09"))
        QVERIFY2(font.supportsCharacter(c), qPrintable(QString(c)));
    // Arabic, Persian (پ چ ژ گ ی and digits) and Sorani (ڕ ڵ ێ ۆ), and the zero-width non-joiner.
    if (!arabicScript)
        return;
    const QString letters = QString::fromUtf8("عربي پچژگی ۰۹ ڕڵێۆ") + QChar(0x200C);
    for (QChar c : letters) {
        if (!c.isSpace())
            QVERIFY2(font.supportsCharacter(c), qPrintable(QString(c)));
    }
}

// The fonts registered at start-up resolve by family, and asking for bold text
// gives the bold face, not a synthesised one.
void TestResources::registeredFamilies()
{
    const QFontDatabase db;
    QVERIFY(db.families().contains("kvfont"));
    QVERIFY(db.families().contains("Roboto"));
    const QStringList styles = db.styles("kvfont");
    QVERIFY2(styles.contains("Regular") && styles.contains("Bold"), qPrintable(styles.join(",")));

    QFont regular("kvfont");
    QCOMPARE(QFontInfo(regular).family(), QString("kvfont"));
    QVERIFY(!QFontInfo(regular).bold());
    QFont bold("kvfont");
    bold.setBold(true);
    QVERIFY(QFontInfo(bold).bold());
    QCOMPARE(QFontInfo(bold).styleName(), QString("Bold"));
    QCOMPARE(QRawFont::fromFont(bold).styleName(), QString("Bold"));
}

// The five private-use symbols (duration, prerequisite, pass mark, retake wait,
// passed) exist in both faces as five different, non-empty outlines.
void TestResources::symbols()
{
    for (const char *file : {":/font/fn.ttf", ":/font/fb.ttf"}) {
        QRawFont font(resource(file), 64);
        QVERIFY(font.isValid());
        QList<QPainterPath> seen;
        for (uint code = 0xE000; code <= 0xE004; ++code) {
            const QString text(QChar(static_cast<ushort>(code)));
            QVERIFY2(font.supportsCharacter(code), qPrintable(QString::number(code, 16)));
            const QVector<quint32> glyphs = font.glyphIndexesForString(text);
            QCOMPARE(glyphs.size(), 1);
            QVERIFY(glyphs.first() != 0);
            const QPainterPath path = font.pathForGlyph(glyphs.first());
            QVERIFY2(path.boundingRect().width() > 32 && path.boundingRect().height() > 32,
                     qPrintable(QString::number(code, 16)));
            QVERIFY(!seen.contains(path));
            seen << path;
        }
    }
}

void TestResources::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onDark");
    QTest::addColumn<bool>("onLight");
    // Icons of the player bars, panes, content rows, downloads and error panel;
    // they lie on dark backgrounds and, in selected rows and light videos, on
    // light ones. The combo box arrow is drawn dark for the white combo box.
    const char *both[] = {"a1l", "a1r", "arrow", "aud", "close", "dls", "download", "error",
                          "errory", "exm", "full", "help", "max", "min", "norm", "pause",
                          "pause_on", "pin", "pin_on", "play", "play_on", "refresh", "search",
                          "setting", "side", "side_on", "side_on_v", "txt", "vid", "volume"};
    for (const char *name : both)
        QTest::newRow(name) << name << true << true;
    QTest::newRow("arrow_b") << "arrow_b" << false << true;
    QTest::newRow("grip") << "grip" << true << true;
}

// Every icon loads and draws visibly at interface size on the backgrounds it meets.
void TestResources::icons()
{
    QFETCH(QString, name);
    QFETCH(bool, onDark);
    QFETCH(bool, onLight);
    const QByteArray svg = resource(":/img/" + name + ".svg");
    QVERIFY2(!svg.isEmpty(), qPrintable(name));
    QVERIFY(QSvgRenderer(svg).isValid());
    QVERIFY(drawnPixels(render(svg, Qt::transparent)) >= 8);
    if (onDark)
        QVERIFY(contrastingPixels(render(svg, QColor("#1d0f00")), QColor("#1d0f00")) >= 8);
    if (onLight)
        QVERIFY(contrastingPixels(render(svg, QColor("#FFF")), QColor("#FFF")) >= 8);
    // The buttons load their icons through QIcon.
    QVERIFY(!QIcon(":/img/" + name + ".svg").pixmap(ICON_PIXELS).isNull());
}

void TestResources::skin_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("pixels");
    QTest::newRow("window icon, title button") << ":/skin/icon" << 32;
    QTest::newRow("window icon, small") << ":/skin/icon" << 16;
    QTest::newRow("idle logo") << ":/skin/logo" << 110;
}

void TestResources::skin()
{
    QFETCH(QString, resource);
    QFETCH(int, pixels);
    const QByteArray svg = ::resource(resource);
    QVERIFY(QSvgRenderer(svg).isValid());
    QVERIFY(drawnPixels(render(svg, Qt::transparent, pixels)) >= pixels * pixels / 4);
    QVERIFY(!QIcon(resource).pixmap(pixels).isNull());
}

// The time edit's arrow images named by the style sheet are supplied.
void TestResources::timeEditArrows()
{
    for (const char *name : {":/img/arw_up.png", ":/img/arw_down.png"}) {
        const QImage img(name);
        QVERIFY2(!img.isNull(), name);
        QVERIFY(drawnPixels(img.convertToFormat(QImage::Format_ARGB32)) > 0);
    }
}

void TestResources::volumeWaves_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("higher");
    QTest::newRow("inner wave fades in") << 0 << 50;
    QTest::newRow("outer wave fades in") << 50 << 100;
    QTest::newRow("quarter steps") << 25 << 75;
}

// The gain control's rewriting of the two opacity styles changes the drawing:
// a higher gain shows more of the waves.
void TestResources::volumeWaves()
{
    QFETCH(int, lower);
    QFETCH(int, higher);
    const QByteArray svg = resource(":/img/volume.svg");
    const int low = drawnPixels(render(WGain::IconText(svg, lower), Qt::transparent, 48));
    const int high = drawnPixels(render(WGain::IconText(svg, higher), Qt::transparent, 48));
    QVERIFY2(high > low, qPrintable(QString("%1 vs %2").arg(high).arg(low)));
}

// Each style text appears exactly once, so the rewriting touches only its wave.
void TestResources::volumeStylesOnce()
{
    const QByteArray svg = resource(":/img/volume.svg");
    QCOMPARE(svg.count("opacity: 1;"), 1);
    QCOMPARE(svg.count("opacity: 0;"), 1);
    // As drawn (gain 50) it equals the rewritten icon for 50.
    QCOMPARE(render(WGain::IconText(svg, 50), Qt::transparent, 48), render(svg, Qt::transparent, 48));
}

KV_TEST_MAIN(TestResources)
#include "tst_resources.moc"
