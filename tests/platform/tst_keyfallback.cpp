// The key table under non-Latin keyboard layouts: letters of another script at
// the bracket and space positions count as "[", "]" and Space; everything else
// passes unchanged. Under X11 the same is checked end to end with the Persian
// layout active (setxkbmap ir) and real key presses (xdotool).

#include "platform/KeyFallback.h"
#include "support/TestEnv.h"

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>

namespace {
// XKB key codes of the physical keys.
constexpr quint32 CODE_LEFT_BRACKET = 34, CODE_RIGHT_BRACKET = 35, CODE_SPACE = 65, CODE_A = 38;

bool run(const QString &program, const QStringList &args)
{
    return QProcess::execute(program, args) == 0;
}
}

// Records the keys it is given, as the main window's key table sees them.
class KeySink : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *e) override { keys << KeyFallback::key(e); }
};

class TestKeyFallback : public QObject
{
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("code");
        QTest::addColumn<int>("expected");
        // Persian layout: the bracket keys type jeem and tcheh.
        QTest::newRow("jeem at [") << 0x062C << QString("ج") << CODE_LEFT_BRACKET << int(Qt::Key_BracketLeft);
        QTest::newRow("tcheh at ]") << 0x0686 << QString("چ") << CODE_RIGHT_BRACKET << int(Qt::Key_BracketRight);
        QTest::newRow("unknown key at space") << int(Qt::Key_unknown) << QString() << CODE_SPACE << int(Qt::Key_Space);
        // Latin keys and special keys stay as they are, whatever their position.
        QTest::newRow("latin [") << int(Qt::Key_BracketLeft) << QString("[") << CODE_LEFT_BRACKET << int(Qt::Key_BracketLeft);
        QTest::newRow("latin ] elsewhere") << int(Qt::Key_BracketRight) << QString("]") << 51u << int(Qt::Key_BracketRight);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << 9u << int(Qt::Key_Escape);
        QTest::newRow("Up") << int(Qt::Key_Up) << QString() << 111u << int(Qt::Key_Up);
        QTest::newRow("Persian letter elsewhere") << 0x0634 << QString("ش") << CODE_A << 0x0634;
        QTest::newRow("no native code") << 0x062C << QString("ج") << 0u << 0x062C;
    }
    void table()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(quint32, code);
        QFETCH(int, expected);
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, code, 0, 0, text);
        QCOMPARE(KeyFallback::key(&e), expected);
    }

    void persianLayoutUnderX11()
    {
        if (QGuiApplication::platformName() != "xcb")
            KV_SKIP("needs an X server (run with DISPLAY and without QT_QPA_PLATFORM)");
        if (QStandardPaths::findExecutable("setxkbmap").isEmpty()
            || QStandardPaths::findExecutable("xdotool").isEmpty())
            KV_SKIP("setxkbmap and xdotool are needed");
        KeySink sink;
        sink.setFocusPolicy(Qt::StrongFocus);
        sink.resize(200, 100);
        sink.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sink));
        QVERIFY(run("setxkbmap", {"ir"}));
        const QString window = QString::number(sink.winId());
        QVERIFY(run("xdotool", {"windowfocus", "--sync", window}));
        QTRY_VERIFY(sink.hasFocus() || QApplication::focusWidget() == &sink);
        // The physical "[", "]" and space keys of this layout, then Escape.
        QVERIFY(run("xdotool", {"key", "Arabic_jeem", "Arabic_tcheh", "space", "Escape"}));
        QTRY_COMPARE(sink.keys.size(), 4);
        run("setxkbmap", {"us"});
        QCOMPARE(sink.keys, (QList<int>{Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Space, Qt::Key_Escape}));
    }

    void cleanupTestCase()
    {
        if (QGuiApplication::platformName() == "xcb")
            run("setxkbmap", {"us"});
    }
};

KV_TEST_MAIN(TestKeyFallback)
#include "tst_keyfallback.moc"
