// The main window: layout modes, sizes, the key table and the player-area
// events (drag, full screen, wheel, double click), and the close guard.

#include "content/WSide.h"
#include "controller/Win.h"
#include "platform/KeepAwake.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/BButton.h"
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "shell/WSlider.h"
#include "support/TestEnv.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QSizeGrip>
#include <QWheelEvent>

// Drives one real main window with synthetic key, mouse and wheel events and checks what changes
// in it, in its controls and in the shared settings. The window is built once and passed from test
// to test, so state left by one is seen by the next; tests that depend on size or window state
// begin with normal(). Events are sent straight to the window or its player area and handled
// before the call returns, while size and state changes need settle() or a QTRY wait before they
// can be read. Data-driven tests run their rows in order on that same window.
class TestWin : public QObject
{
    Q_OBJECT

private:
    // Built in initTestCase() and deleted in cleanupTestCase(). closeWhileBuilding() makes a
    // second window for a moment, so the global WIN and this pointer can differ there.
    Win *win = nullptr;
    // Taken right after construction, because later tests resize the shared window and the
    // starting size could no longer be read from it.
    QSize firstSize;

    // Finds the player area by object name at each call. The result is null if no child has that
    // name, which initTestCase() rules out before other tests use it.
    QWidget *area() const { return win->findChild<QWidget *>("main"); }
    void settle() { QCoreApplication::processEvents(); }
    // Brings back the unmaximized 900 by 600 state. The position is left alone, so tests that
    // depend on it move the window themselves.
    void normal()
    {
        win->showNormal();
        win->resize(900, 600);
        settle();
    }
    void key(int k, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(win, &press);
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint pos)
    {
        // The last button argument is the set still held after the event, hence none on a release.
        // The position is local to the player area, and the global one is derived from it.
        QMouseEvent e(type, pos, area()->mapToGlobal(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(area(), &e);
    }

    // A pointer event at a global position, with the place in the player area
    // that the window's current position gives.
    void pointer(QEvent::Type type, Qt::MouseButton button, QPoint global)
    {
        // Worked out from where the window is now, so it shifts when a drag moves the window. With
        // a grab at local (10, 10) and steps of (5, 4), the window has moved by (5, 4) when the
        // second step arrives, and that event carries (10, 10) + (10, 8) - (5, 4) = (15, 14).
        const QPoint local = global - win->geometry().topLeft() - area()->mapTo(win, QPoint());
        QMouseEvent e(type, local, global, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      Qt::NoModifier);
        QApplication::sendEvent(area(), &e);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        // Nothing listens here: the start-up requests fail at once and quietly.
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
        win = new Win();
        firstSize = win->size();
        QVERIFY(area());
    }

    void cleanupTestCase() { delete win; }

    void sizes()
    {
        QCOMPARE(firstSize, QSize(900, 600));
        QCOMPARE(win->minimumSize(), QSize(352, 198));
        win->resize(100, 50);
        // A request below the minimum is clamped in both directions, so 100 by 50 ends as 352 by
        // 198.
        QCOMPARE(win->size(), QSize(352, 198));
        QVERIFY(win->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(WIN, win);
    }

    void layoutModes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("wide 900") << 900 << false;
        // 651 and 650 pin the limit from both sides: 650 is already narrow.
        QTest::newRow("wide 651") << 651 << false;
        QTest::newRow("narrow at exactly 650") << 650 << true;
        QTest::newRow("narrow 400") << 400 << true;
        QTest::newRow("wide again 1000") << 1000 << false;
    }
    void layoutModes()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        normal();
        win->resize(width, 500);
        settle();
        // Forces the pending layout pass now, so the grid cells and widths read below belong to
        // the new size.
        win->layout()->activate();
        QCOMPARE(win->narrowLayout, int(narrow));
        int row, column, rowSpan, columnSpan;
        win->grid->getItemPosition(win->grid->indexOf(win->sidePanel()), &row, &column, &rowSpan, &columnSpan);
        // getItemPosition() reports row before column, while the point is built as (column, row):
        // (0, 1) is the cell under the player, (1, 0) the one beside it.
        QCOMPARE(QPoint(column, row), narrow ? QPoint(0, 1) : QPoint(1, 0));
        QWidget *side = win->sidePanel();
        if (narrow) {
            // Below the player the panel takes the whole row inside the 1-pixel frame.
            QCOMPARE(side->width(), width - 2);
            QCOMPARE(side->x(), 1);
        } else {
            // In wide mode the panel keeps 350 pixels and the player takes the rest less three. At
            // 900 the player gets 547, and the panel's right edge is pixel 898, since
            // QRect::right() is the last pixel inside.
            QCOMPARE(side->width(), 350);
            QCOMPARE(side->geometry().right(), width - 2);
            QCOMPARE(area()->width(), width - 350 - 3);
        }
        // The size grip follows the bottom-right corner.
        auto *grip = win->findChild<QSizeGrip *>();
        QCOMPARE(grip->geometry().bottomRight(), QPoint(width - 1, 499));
    }

    // A new picture size leaves the pictures of the old one free inside the
    // heap: once the size has settled (each resize starts the wait again, so a
    // drag trims once, after it) the free pages are handed back.
    void resizeSchedulesHeapTrim()
    {
        normal();
        QVERIFY(win->needEngine());
        auto *trim = win->findChild<QTimer *>("heapTrim");
        QVERIFY(trim);
        // The resize in normal() may have started the timer already; stopping it ensures that the
        // active timer seen below comes from the next resize.
        trim->stop();
        win->resize(1000, 640);
        settle();
        QVERIFY(trim->isActive());
        QVERIFY(trim->isSingleShot());
        QCOMPARE(trim->interval(), 3000);
        QTest::qWait(300);
        // After the 300 ms wait about 2700 of the 3000 ms remain. A restart lifts that back
        // towards 3000, whereas a timer left running could only show less.
        const int left = trim->remainingTime();
        win->resize(1010, 650);
        settle();
        QVERIFY2(trim->remainingTime() > left, "a later resize starts the wait again");
        trim->stop();
        normal();
    }

    void toggleSidePanel()
    {
        normal();
        QVERIFY(win->sidePanel()->isVisible());
        win->toggleSidePanel();
        QVERIFY(!win->sidePanel()->isVisible());
        win->toggleSidePanel();
        QVERIFY(win->sidePanel()->isVisible());
    }

    void fullScreenKeys_data()
    {
        QTest::addColumn<bool>("fullBefore");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("fullAfter");
        QTest::newRow("Escape outside full screen does nothing") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Escape leaves full screen") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("Return enters full screen") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Return leaves full screen") << true << int(Qt::Key_Return) << false;
        QTest::newRow("Enter enters full screen") << false << int(Qt::Key_Enter) << true;
    }
    void fullScreenKeys()
    {
        QFETCH(bool, fullBefore);
        QFETCH(int, key);
        QFETCH(bool, fullAfter);
        normal();
        if (fullBefore)
            win->showFullScreen();
        // Built here because acceptance is read from the event after delivery.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(win, &press);
        QVERIFY(press.isAccepted());   // Escape is consumed even when it does nothing
        QCOMPARE(win->isFullScreen(), fullAfter);
        // Leaves full screen, so the next row or test does not inherit it.
        normal();
    }

    // Rate and gain steps; the Persian rows are the bracket keys under a Persian
    // layout (letters with the physical key's native code).
    void controlKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("nativeCode");
        QTest::addColumn<int>("rateStep");
        QTest::addColumn<int>("gainStep");
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << "[" << 34u << -1 << 0;
        QTest::newRow("]") << int(Qt::Key_BracketRight) << "]" << 35u << 1 << 0;
        QTest::newRow("Up") << int(Qt::Key_Up) << "" << 111u << 0 << 1;
        QTest::newRow("Down") << int(Qt::Key_Down) << "" << 116u << 0 << -1;
        QTest::newRow("Persian [ (jeem)") << 0x062C << "ج" << 34u << -1 << 0;
        QTest::newRow("Persian ] (tcheh)") << 0x0686 << "چ" << 35u << 1 << 0;
        // Carries a native code other than 34 or 35, showing that a Persian letter alone changes
        // neither rate nor gain.
        QTest::newRow("Persian letter elsewhere") << 0x0634 << "ش" << 38u << 0 << 0;
    }
    void controlKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(quint32, nativeCode);
        QFETCH(int, rateStep);
        QFETCH(int, gainStep);
        CONFIG->pratea = true;   // no speed warning in the way
        WFoot *foot = win->playerArea()->Foot();
        // Fixed starting values, away from the steps made by earlier rows, let each row be checked
        // as 10 or 50 plus its own step.
        foot->Rate()->SetValue(10, false);
        foot->Gain()->SetValue(50, false);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, nativeCode, 0, 0, text);
        QApplication::sendEvent(win, &press);
        // A key event starts out accepted, so the row without a step passes only if the window
        // explicitly ignores the key.
        QCOMPARE(press.isAccepted(), rateStep != 0 || gainStep != 0);
        QCOMPARE(foot->Rate()->Slider()->value(), 10 + rateStep);
        QCOMPARE(foot->Gain()->Slider()->value(), 50 + gainStep);
        // The controls' changes reach the settings (stored when the window closes).
        QCOMPARE(CONFIG->prate, 10 + rateStep);
        QCOMPARE(CONFIG->pgain, 50 + gainStep);
    }

    void wheelChangesGain_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("step");
        QTest::newRow("up") << 120 << 1;
        QTest::newRow("down") << -120 << -1;
        QTest::newRow("horizontal only counts as down") << 0 << -1;
    }
    void wheelChangesGain()
    {
        QFETCH(int, angle);
        QFETCH(int, step);
        WGain *gain = win->playerArea()->Foot()->Gain();
        gain->SetValue(50, false);
        // An angle of 0 puts 120 on the horizontal axis instead, giving a sideways scroll with a
        // vertical delta of 0. That is not above zero, so it is expected to lower the gain from 50
        // to 49.
        QWheelEvent wheel(QPointF(20, 20), QPointF(area()->mapToGlobal(QPoint(20, 20))), QPoint(),
                          QPoint(angle ? 0 : 120, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area(), &wheel);
        QCOMPARE(gain->Slider()->value(), 50 + step);
    }

    void doubleClickReachesPlayPause()
    {
        // Nothing is open, so playing stays off; the pause path still sets the
        // keep-awake state (held away from idle sleep).
        auto *awake = win->findChild<KeepAwake *>();
        QVERIFY(awake);
        // Cleared first, so that Idle below can come only from the double click.
        awake->setState(KeepAwake::None);
        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {15, 15});
        QCOMPARE(awake->state(), KeepAwake::Idle);
        QVERIFY(!win->playing);
    }

    void headFollowsWindowState()
    {
        WHead *head = win->playerArea()->Head();
        normal();
        head->show();
        win->showMaximized();
        // The window system may apply the state later, so the first check after each change waits.
        // isVisibleTo(head) asks whether the button is hidden in its own right, whatever the
        // visibility of the head's parents.
        QTRY_VERIFY(head->Norm()->isVisibleTo(head));
        QVERIFY(!head->Max()->isVisibleTo(head));
        QVERIFY(head->Full()->isVisibleTo(head));
        win->showFullScreen();
        // Waits on Full because Norm is already shown when maximized; waiting on Norm would
        // succeed before full screen had arrived.
        QTRY_VERIFY(!head->Full()->isVisibleTo(head));
        QVERIFY(head->Norm()->isVisibleTo(head));
        win->showNormal();
        QTRY_VERIFY(head->Max()->isVisibleTo(head));
        QVERIFY(!head->Norm()->isVisibleTo(head));
        QVERIFY(head->Full()->isVisibleTo(head));
    }

    void otherKeysPassOn()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(win, &press);
        QVERIFY(!press.isAccepted());
    }

    void dragging_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("normal") << false << false;
        QTest::newRow("maximized") << false << true;
        QTest::newRow("full screen") << true << false;
    }
    void dragging()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        normal();
        win->move(100, 100);
        if (fullScreen)
            win->showFullScreen();
        if (maximized)
            win->showMaximized();
        settle();
        // Read after the state change has settled, since maximizing or going full screen can move
        // the window away from (100, 100).
        const QPoint start = win->pos();
        // Turns player-area point (10, 10) into a global one. Using pos() here agrees with
        // geometry() in pointer() because the window has no frame.
        const QPoint grab = area()->mapTo(win, QPoint(10, 10)) + start;
        pointer(QEvent::MouseButtonPress, Qt::LeftButton, grab);
        QCOMPARE(win->dragging, !fullScreen);
        // The pointer moves in global steps; each event carries its place in
        // the player area as it is after the window moved.
        const QPoint step(5, 4);
        for (int i = 1; i <= 4; ++i)
            pointer(QEvent::MouseMove, Qt::LeftButton, grab + i * step);
        // The window must follow the pointer's total travel, 4 * (5, 4) = (20, 16), so (100, 100)
        // becomes (120, 116). A maximized window is dragged too; a full-screen one stays put.
        const QPoint moved = fullScreen ? start : start + 4 * step;
        QCOMPARE(win->pos(), moved);
        pointer(QEvent::MouseButtonRelease, Qt::LeftButton, grab + 4 * step);
        QVERIFY(!win->dragging);
        // A move after the release, with no button held, must leave the window where the drag
        // ended.
        pointer(QEvent::MouseMove, Qt::NoButton, grab + QPoint(60, 60));
        QCOMPARE(win->pos(), moved);
        normal();
    }

    void otherButtonStopsDragging()
    {
        normal();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
        QVERIFY(win->dragging);
        // The right press ends the drag although the left button was never released, so no drag is
        // carried into the next test.
        mouse(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
        QVERIFY(!win->dragging);
    }

    void middleButtonTogglesFullScreen()
    {
        normal();
        mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {10, 10});
        mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {10, 10});
        // Checked after both press and release: a click must toggle once, and toggling on both
        // halves would cancel out.
        QVERIFY(win->isFullScreen());
        mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {10, 10});
        mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {10, 10});
        QVERIFY(!win->isFullScreen());
    }

    void alwaysOnTopKeepsGeometry()
    {
        normal();
        win->move(120, 80);
        settle();
        const QRect before = win->geometry();
        win->setAlwaysOnTop(true);
        settle();
        QVERIFY(win->alwaysOnTop);
        QVERIFY(win->isVisible());
        // The hint is read from the native window, fetched anew each time because changing window
        // flags can recreate it. Such a change also hides a widget until it is shown again, hence
        // the visibility and geometry checks.
        QVERIFY(win->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(win->geometry(), before);
        win->setAlwaysOnTop(false);
        settle();
        QVERIFY(!(win->windowHandle()->flags() & Qt::WindowStaysOnTopHint));
        QVERIFY(win->isVisible());
        QCOMPARE(win->geometry(), before);
    }

    // The constructor shows the window and runs the event loop once: a close
    // that arrives then (a quick click, a window manager) waits until the
    // window is built and then closes it.
    void closeWhileBuilding()
    {
        // Fires in the event loop run by the constructor below. WIN is read at that moment, so it
        // must already name the window being built.
        QTimer::singleShot(0, [] { WIN->close(); });
        auto *early = new Win();
        QTRY_VERIFY(!early->isVisible());
        delete early;
        // The second constructor redirected WIN; without this it would be left pointing at the
        // deleted window.
        WIN = win;
    }
};

KV_TEST_MAIN(TestWin)
#include "tst_win.moc"
