// Names from outside: the one plain-file-name rule, names shown as isolated
// runs whose direction cannot leak, and tool tips that stay plain and fit.
#include "shell/SafeName.h"
#include "support/TestEnv.h"

#include <QScreen>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>

namespace {
// These direction marks are invisible when shown, so the rows below spell them through names. PDF
// closes an embedding or override (LRE, RLO), while PDI closes an isolate (FSI, RLI), and neither
// can stand in for the other.
const QChar FSI(0x2068), PDI(0x2069), RLO(0x202E), LRE(0x202A), PDF(0x202C), RLI(0x2067);

// What a tool tip shows, without the isolate marks.
QString shownText(const QString &tip)
{
    // Parsing as HTML decodes entities and swallows real tags, so markup that was not escaped
    // would be missing from the result.
    QString text = QTextDocumentFragment::fromHtml(tip).toPlainText();
    return text.remove(FSI).remove(PDI);
}

QWidget *visibleToolTip()
{
    // The tip's class is private to Qt, so it can only be recognised by its class name. Null means
    // no tip is up yet, which lets a caller poll.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

class TestSafeName : public QObject
{
    Q_OBJECT
private slots:
    void plainName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("simple") << "cover.png" << true;
        QTest::newRow("double dot inside") << "cover..v2.png" << true;
        QTest::newRow("space") << "a b.png" << true;
        QTest::newRow("persian") << QString::fromUtf8("تصویر.png") << true;
        QTest::newRow("leading dots") << "...png" << true;
        // 251 letters plus the 4 of ".png" make 255 bytes, the longest name accepted. The "256
        // bytes" row has one letter more and is refused.
        QTest::newRow("255 bytes") << QString(251, 'a') + ".png" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("parent") << "../x.png" << false;
        QTest::newRow("sub folder") << "sub/x.png" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x.png" << false;
        QTest::newRow("encoded parent") << "%2e%2e%2fx.png" << false;
        // The name is judged as written. Decoded, it would be "a b.png", which is accepted above.
        QTest::newRow("encoded space") << "a%20b.png" << false;
        // The NUL is added as a QChar because inside a literal it would end the C string.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b.png" << false;
        QTest::newRow("newline") << "a\nb.png" << false;
        QTest::newRow("256 bytes") << QString(252, 'a') + ".png" << false;
    }
    void plainName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(SafeName::plainName(name), plain);
    }

    void balanced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Intro" << "Intro";
        QTest::newRow("open override") << QString("evil") + RLO + "rtl override" << "evilrtl override";
        QTest::newRow("closed override kept") << QString("a") + RLO + "b" + PDF + "c" << QString("a") + RLO + "b" + PDF + "c";
        QTest::newRow("stray closers") << QString(PDF) + "a" + PDI << "a";
        // PDI closes the RLI and with it the LRE opened inside. That LRE never gets a closer of
        // its own, so it is dropped while the RLI and PDI pair stays.
        QTest::newRow("isolate ends embedding") << QString(RLI) + "a" + LRE + "b" + PDI + "c"
                                                << QString(RLI) + "ab" + PDI + "c";
        // The PDF stands inside the isolate and cannot reach the LRE outside it. All three marks
        // are then unmatched, and only "ab" is left.
        QTest::newRow("embedding cannot close isolate") << QString(LRE) + "a" + RLI + "b" + PDF
                                                        << QString("a") + "b";
    }
    void balanced()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SafeName::balanced(name), expected);
        // The outer pair only holds if the name inside is balanced: a stray PDI left in it would
        // close the FSI early.
        QCOMPARE(SafeName::display(name), FSI + expected + PDI);
    }

    // Shown between two left-to-right words, a name with an open right-to-left
    // override leaves the word after it where it belongs: at the right end.
    void directionDoesNotLeak()
    {
        const QString name = QString("evil") + RLO + "rtl override";
        const QString text = "A " + SafeName::display(name) + " B";
        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        // A fixed base direction keeps the text's own letters from deciding which end of the line
        // is last.
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QVERIFY(line.isValid());
        // With the override dropped, the text is "A ", FSI, 16 characters, PDI and " B", so B is
        // at index 21.
        const int b = text.lastIndexOf('B');
        // If the override leaked, B would join the right-to-left run and be drawn left of the
        // name, giving earlier characters a larger x than B.
        const qreal xB = line.cursorToX(b);
        for (int i = 0; i < b; ++i)
            QVERIFY2(line.cursorToX(i) <= xB, qPrintable(QString("character %1 right of B").arg(i)));
    }

    void toolTipShowsMarkupAsText()
    {
        const QString name = "<img src='/dev/zero'> <b>x</b>";
        const QString tip = SafeName::toolTip(name);
        // QToolTip guesses the format in this way. A tip taken for plain text would show its
        // escapes instead of the characters they stand for.
        QVERIFY(Qt::mightBeRichText(tip));
        QCOMPARE(shownText(tip), name);
    }

    // A 100,000-character name makes a tool tip that fits on the screen.
    void longToolTipFits()
    {
        const QString name = QString("Long name ").repeated(10000);
        QWidget anchor;
        anchor.resize(100, 100);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), SafeName::toolTip(name), &anchor);
        QWidget *tip = nullptr;
        // The tip may appear a little later, so the lookup is repeated until it succeeds or times
        // out. The assignment inside the check keeps the widget that was found.
        QTRY_VERIFY((tip = visibleToolTip()));
        const QRect screen = anchor.screen()->availableGeometry();
        QVERIFY2(tip->width() <= screen.width() && tip->height() <= screen.height(),
                 qPrintable(QString("%1 x %2").arg(tip->width()).arg(tip->height())));
        // The text may be cut, but its first TOOLTIP_MAX_CHARS characters have to survive
        // unchanged.
        QVERIFY(shownText(SafeName::toolTip(name)).startsWith(name.left(SafeName::TOOLTIP_MAX_CHARS)));
        QToolTip::hideText();
    }
};

KV_TEST_MAIN(TestSafeName)
#include "tst_safename.moc"
