// The application dialog: head, body, buttons, message sizing, dragging and the
// order in which a button closes the dialog and runs its action.
#include "shell/WDialog.h"
#include "support/TestEnv.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

// The slots check a dialog through its visible effects: which parts show, where they sit, what
// result it ends with and when it is gone. Each slot builds its own WDialog and shares nothing
// with the others. Some dialogs are opened with show(), others by passing true as the second
// argument of setMessage(), and some are never opened, because their size or position must already
// be right.
class TestDialog : public QObject
{
    Q_OBJECT
private slots:
    void headShowsOnlyWithTitle()
    {
        WDialog plain;
        plain.show();
        QVERIFY(!plain.head()->isVisible());
        WDialog titled;
        titled.setTitle("Kestrova Language");
        titled.show();
        QVERIFY(titled.head()->isVisible());
        QCOMPARE(titled.head()->text(), QString("Kestrova Language"));
        QCOMPARE(titled.head()->objectName(), QString("head"));
        QCOMPARE(titled.buttons()->objectName(), QString("btns"));
    }

    void buttonsLeftToRightOnePixelApart()
    {
        WDialog d;
        d.addButton("one")->addButton("two")->addButton("three");
        d.show();
        QTRY_VERIFY(d.isVisible());
        // findChildren() promises nothing about positions on screen, so the buttons are sorted by
        // x before their order is compared.
        const auto buttons = d.buttons()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 3);
        QStringList order;
        QList<QPushButton *> sorted = buttons;
        std::sort(sorted.begin(), sorted.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        for (QPushButton *b : sorted)
            order << b->text();
        QCOMPARE(order, QStringList({"one", "two", "three"}));
        // x plus width is the first pixel past a button: one at 0 that is 50 wide covers 0 to 49,
        // so its neighbour must start at 51.
        QCOMPARE(sorted[1]->x() - (sorted[0]->x() + sorted[0]->width()), 1);
    }

    void unopenedMessageIs120High()
    {
        auto *d = new WDialog();
        d->setMessage(QString("A long message. ").repeated(60));
        QCOMPARE(d->height(), 120);
        QCOMPARE(d->minimumWidth(), 330);
        delete d;
    }

    void actionRunsAfterTheDialogClosed()
    {
        QPointer<WDialog> d = new WDialog();
        // Both flags start at the failing value, so an action that never runs cannot pass.
        bool visibleDuringAction = true;
        bool existedDuringAction = false;
        d->addButton("Go", [&] {
            visibleDuringAction = d && d->isVisible();
            existedDuringAction = !d.isNull();
            d->setResult(QDialog::Accepted);
        });
        d->setMessage("text", true);
        QTRY_VERIFY(d->isVisible());
        d->findChild<QPushButton *>()->click();
        QVERIFY(existedDuringAction);
        QVERIFY(!visibleDuringAction);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QTRY_VERIFY(d.isNull());   // deleted at the next return to the event loop
    }

    void dragMovesByPointerButNotFromButtons()
    {
        WDialog d;
        d.addButton("b");
        d.setMessage("drag me", true);
        QTRY_VERIFY(d.isVisible());
        const QPoint start = d.pos();
        // The message area: presses there reach the dialog itself.
        const QPoint at = d.body()->geometry().topLeft() + QPoint(20, 20);
        // childAt() skips widgets that are transparent to the mouse, so a label may lie here and
        // the result is still null.
        QCOMPARE(d.childAt(at), nullptr);
        QTest::mousePress(&d, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 15)), d.mapToGlobal(at + QPoint(30, 15)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&d, &move);
        QTest::mouseRelease(&d, Qt::LeftButton, {}, at + QPoint(30, 15));
        QCOMPARE(d.pos() - start, QPoint(30, 15));

        // A press on a button is the button's: the dialog does not move.
        const QPoint before = d.pos();
        QPushButton *button = d.findChild<QPushButton *>();
        // QPushButton leaves a right press unaccepted, so Qt offers it to the parents too; the
        // dialog must stay put even then.
        QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
        QMouseEvent move2(QEvent::MouseMove, QPointF(40, 40), button->mapToGlobal(QPoint(40, 40)), Qt::NoButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move2);
        QCOMPARE(d.pos(), before);
    }

    void centredOnParentWindow()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 900, 600);
        WDialog d(&parent);
        // Neither window is shown, so the constructor alone has to place the dialog. The expected
        // centre is (549, 399), from (100 + 999) / 2 and (100 + 699) / 2 rounded down.
        QCOMPARE(d.geometry().center(), parent.geometry().center());
    }
};

KV_TEST_MAIN(TestDialog)
#include "tst_dialog.moc"
