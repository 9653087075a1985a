// The settings screen: the night download window, every control's key and
// member, the buffer written only on release, the language change with its
// restart, and the database reset that keeps the course folders.
#include "shell/WSlider.h"
#include "media/AudioChoice.h"
#include "settings/SSettings.h"
#include "shell/Config.h"
#include "shell/ConfigRows.h"
#include "shell/CourseRows.h"
#include "shell/Database.h"
#include "shell/WDialog.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// The stored value of a key, or a null array when the key was never written.
QByteArray stored(const QString &key)
{
    // A missing key yields a default-constructed array, which compares equal to an empty one, so a
    // comparison with QByteArray() shows that no text is stored under the key.
    return ConfigRows::all().value(key);
}

// Writes keys as an earlier run would have, then loads them into CONFIG.
void storeAndLoad(const QMap<QString, QByteArray> &values)
{
    // A failed QVERIFY returns from this helper only. The calling test runs on, already marked as
    // failed.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY(CONFIG->set(it.key(), it.value()));
    // The load comes after the last row is written, because the members are taken from the table
    // at this moment.
    CONFIG->load();
    // An empty table loads an empty language, so English is put into the member alone. No row is
    // written for it, which lets a test still check that the screen stored no language by itself.
    CONFIG->plang = values.value("plang", "English");
    CONFIG->ltr = true;
}

// The member behind a key, as the stored text would read.
QByteArray member(const QString &key)
{
    // The map is built anew on each call, so it shows the members as they are now. Flags go
    // through number() and read "0" or "1", the same text that the controls are expected to store.
    const QMap<QString, QByteArray> members{
        {"plang", CONFIG->plang.toUtf8()},
        {"pcont", QByteArray::number(CONFIG->pcont)},
        {"ppause", QByteArray::number(CONFIG->ppause)},
        {"vlow", QByteArray::number(CONFIG->vlow)},
        {"vgpu", QByteArray::number(CONFIG->vgpu)},
        {"vquality", QByteArray::number(CONFIG->vquality)},
        {"pcache", QByteArray::number(CONFIG->pcache)},
        {"dlfrom", QByteArray::number(CONFIG->dlfrom)},
        {"dltill", QByteArray::number(CONFIG->dltill)},
        {"adevice", CONFIG->adevice.toUtf8()},
        {"asample", CONFIG->asample.toUtf8()},
        {"arate", QByteArray::number(CONFIG->arate)},
        {"amono", QByteArray::number(CONFIG->amono)},
        {"aamp", QByteArray::number(CONFIG->aamp)},
    };
    // A key left out of the map reads "?", which matches no expected value, so a new data row with
    // a forgotten key fails instead of passing unnoticed.
    return members.value(key, "?");
}

// Entries come in the box's own order, so comparing the list checks the order as well as the
// contents.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Both ends are included: hours(23, 24) gives "23" and "24". A first hour above the last gives an
// empty list.
QStringList hours(int first, int last)
{
    QStringList out;
    for (int h = first; h <= last; ++h)
        out << QString::number(h);
    return out;
}

// The open application dialog (shown without blocking), or null.
WDialog *openDialog()
{
    // The first visible dialog found is returned, and the order of topLevelWidgets() is not fixed.
    // A test that expects a second dialog must first wait until the earlier one is hidden.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<WDialog *>(w);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The texts keep the order in which findChildren() returns the buttons, and the tests compare that
// order too.
QStringList buttonTexts(WDialog *dialog)
{
    QStringList out;
    for (QPushButton *b : dialog->buttons()->findChildren<QPushButton *>())
        out << b->text();
    return out;
}

// Presses the first button whose text matches exactly. The handler runs inside click(), so its
// effects can be checked as soon as this returns.
void clickButton(WDialog *dialog, const QString &text)
{
    for (QPushButton *b : dialog->buttons()->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            // Nothing in the list is touched after the click, since the handler may close the
            // dialog and take its buttons with it.
            b->click();
            return;
        }
    }
    // QFAIL also leaves only this helper, so the caller continues with a test that has already
    // failed.
    QFAIL(qPrintable("no button " + text));
}

// Searches again after each deletion instead of walking a saved list, because closing one dialog
// may open or remove another.
void closeDialogs()
{
    while (WDialog *dialog = openDialog()) {
        dialog->close();
        // Deleting at once takes the dialog out of the top-level widgets, so the loop moves on
        // even if close() was refused.
        delete dialog;
    }
}

// A restart that only records what it was asked to do.
struct FakeRestart
{
    // One entry is added per start attempt, failed ones included, at the same index as its entry
    // in arguments.
    QStringList programs;
    QList<QStringList> arguments;
    // Counted apart from the starts, so that a test can tell a failed start, which must not quit,
    // from a completed restart.
    int quits = 0;
    // The result that start reports. It is read when start is called, so a test may change it
    // before or after make().
    bool startWorks = true;

    // Both functions capture this, so the FakeRestart must stay at its address for as long as the
    // screen may call them. Copying the struct does not redirect functions that were already made.
    Restart make()
    {
        Restart r;
        r.start = [this](const QString &program, const QStringList &args) {
            programs << program;
            arguments << args;
            return startWorks;
        };
        r.quit = [this] { ++quits; };
        return r;
    }
};

// Turns the recorded signals into one line, in order of emission: (-1, 0) followed by (22, 23)
// becomes "-1-0 22-23". An extra, missing or swapped signal therefore changes the text.
QString windows(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << QString("%1-%2").arg(args.at(0).toInt()).arg(args.at(1).toInt());
    return out.join(' ');
}
} // namespace

// Drives a real settings screen against a fresh database. A test first fills the table with
// storeAndLoad(), then calls build(), then works the controls, and compares up to three results:
// the stored row, the CONFIG member and the emitted signals. The order matters, because the screen
// takes its start values from what was loaded before it was built.
class TestSettings : public QObject
{
    Q_OBJECT
    SSettings *screen = nullptr;
    // Held by the test object so that it outlives each screen, whose restart functions point back
    // into it.
    FakeRestart restart;

    // Call this after storeAndLoad(). The device source is set between construction and show(),
    // since showing the screen is what fills the device list. A failed wait returns from here
    // only, not from the test.
    void build()
    {
        screen = new SSettings(nullptr, restart.make());
        screen->outputDevices = &AudioChoice::OutputDevices;   // as the engine lists them
        screen->resize(350, 700);
        screen->show();   // lists the sound server's devices
        QVERIFY(QTest::qWaitForWindowExposed(screen));
    }

private slots:
    // Runs before each test function and each data row, so no stored key carries over from one row
    // to the next.
    void init()
    {
        TestEnv::dropDatabase();
        QVERIFY(TestEnv::openDatabase());
        // Assignment clears the records but keeps the object's address.
        restart = FakeRestart();
    }
    // Dialogs go before the screen, so that the screen that opened them still exists while they
    // close.
    void cleanup()
    {
        closeDialogs();
        delete screen;
        // Reset because a test can return before build(), and the next cleanup would otherwise
        // delete the old screen a second time.
        screen = nullptr;
    }

    // From and Till as the user changes them, from the stored window on.
    // steps: "from:<text>" or "till:<text>"; windows: what the download
    // manager hears, the first from the side panel's announcement.
    void nightWindow_data()
    {
        QTest::addColumn<int>("storedFrom");
        QTest::addColumn<int>("storedTill");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QStringList>("tillItems");
        QTest::addColumn<QString>("tillText");
        QTest::addColumn<bool>("tillEnabled");
        QTest::addColumn<QByteArray>("dlfrom");   // stored afterwards (null: never written)
        QTest::addColumn<QByteArray>("dltill");

        // -1 and 0 are the defaults, so the test writes neither key. The null expectations show
        // that merely opening the screen does not write them either.
        QTest::newRow("stored off") << -1 << 0 << QStringList() << "-1-0" << QStringList{"Off"} << "Off"
                                    << false << QByteArray() << QByteArray();
        // Till must lie after From. With From at 22 only 23 and 24 are offered, the stored 5 is
        // not among them, and the first entry, 23, is taken and stored.
        QTest::newRow("from 22 over a stored till of 5")
            << -1 << 5 << QStringList{"from:22"} << "-1-0 22-23" << hours(23, 24) << "23" << true
            << QByteArray("22") << QByteArray("23");
        // Here 8 is among the entries 4 to 24, so the stored hour survives the choice of From.
        QTest::newRow("from 3 keeps a stored till of 8")
            << -1 << 8 << QStringList{"from:3"} << "-1-0 3-8" << hours(4, 24) << "8" << true
            << QByteArray("3") << QByteArray("8");
        QTest::newRow("stored window 22 to 24") << 22 << 24 << QStringList() << "22-24" << hours(23, 24)
                                                << "24" << true << QByteArray("22") << QByteArray("24");
        // Off is announced as -1-0 but does not overwrite the stored till of 24, so choosing 22
        // again brings back the full window 22-24.
        QTest::newRow("off after 22 to 24 and 22 again")
            << 22 << 24 << QStringList{"from:Off", "from:22"} << "22-24 -1-0 22-24" << hours(23, 24)
            << "24" << true << QByteArray("22") << QByteArray("24");
        // Only dlfrom changes, to -1. Till keeps its entries and its text and is merely disabled.
        QTest::newRow("off keeps the till entries")
            << 22 << 24 << QStringList{"from:Off"} << "22-24 -1-0" << hours(23, 24) << "24" << false
            << QByteArray("-1") << QByteArray("24");
        // Each step is announced separately: From 3 first takes the earliest end, giving 3-4, and
        // the choice of 20 then gives 3-20.
        QTest::newRow("till chosen") << -1 << 0 << QStringList{"from:3", "till:20"} << "-1-0 3-4 3-20"
                                     << hours(4, 24) << "20" << true << QByteArray("3") << QByteArray("20");
        // The test writes no dltill row here because 0 is the default, yet "1" is expected
        // afterwards. The screen itself must move the end to the first hour after 0 and store it.
        QTest::newRow("from 0 is an hour, not off")
            << 0 << 0 << QStringList() << "0-1" << hours(1, 24) << "1" << true << QByteArray("0")
            << QByteArray("1");
        // A damaged table: the window never ends past midnight nor starts at no hour.
        QTest::newRow("stored till past midnight")
            << 20 << 50 << QStringList() << "20-24" << hours(21, 24) << "24" << true << QByteArray("20")
            << QByteArray("24");
        // 30 is not among the From entries 0 to 23, so the window counts as off. Both rows stay as
        // they were, unlike the till of 50 above, which is corrected to 24 in the table.
        QTest::newRow("stored from that is no hour")
            << 30 << 31 << QStringList() << "-1-0" << QStringList{"Off"} << "Off" << false << QByteArray("30")
            << QByteArray("31");
    }
    void nightWindow()
    {
        QFETCH(int, storedFrom);
        QFETCH(int, storedTill);
        QFETCH(QStringList, steps);
        QFETCH(QString, windows);
        QFETCH(QStringList, tillItems);
        QFETCH(QString, tillText);
        QFETCH(bool, tillEnabled);
        QFETCH(QByteArray, dlfrom);
        QFETCH(QByteArray, dltill);

        QMap<QString, QByteArray> before;
        // Default values are left out instead of written, so these rows also cover a key that has
        // never been stored.
        if (storedFrom != -1)
            before.insert("dlfrom", QByteArray::number(storedFrom));
        if (storedTill != 0)
            before.insert("dltill", QByteArray::number(storedTill));
        storeAndLoad(before);
        build();
        // The spy is attached after build(), so signals sent during construction are not counted
        // and announceSchedule() supplies the first window.
        QSignalSpy spy(screen, &SSettings::scheduleChanged);
        screen->announceSchedule();
        for (const QString &step : steps) {
            QComboBox *box = step.startsWith("from:") ? screen->from : screen->till;
            const QString text = step.section(':', 1);
            // Setting a text that a fixed list lacks changes nothing, so a mistyped step is caught
            // here and not as a puzzling mismatch later.
            QVERIFY2(box->findText(text) >= 0, qPrintable(step));
            box->setCurrentText(text);
        }
        // The leading :: is needed because the fetched variable of the same name hides the helper
        // function.
        QCOMPARE(::windows(spy), windows);
        QCOMPARE(items(screen->till), tillItems);
        QCOMPARE(screen->till->currentText(), tillText);
        QCOMPARE(screen->till->isEnabled(), tillEnabled);
        QCOMPARE(stored("dlfrom"), dlfrom.isNull() ? QByteArray() : dlfrom);
        QCOMPARE(stored("dltill"), dltill.isNull() ? QByteArray() : dltill);
        // With no row expected there is no stored text to hold the member against, so the
        // comparison is skipped.
        if (!dltill.isNull())
            QCOMPARE(member("dltill"), dltill);
        // From offers Off and the hours 0 to 23, whatever was stored or chosen. 24 can only be an
        // end.
        QCOMPARE(items(screen->from), QStringList{"Off"} + hours(0, 23));
    }

    // Each control writes its key and its member the moment it changes.
    // action: "click", "choose:<text>" or "choose#<index>".
    void controls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("storedBefore");   // the key's value of an earlier run
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");          // null: the entry's own text
        QTest::addColumn<bool>("video");                // a playing video must hear of it

        // This choice also raises the restart question. It does not block, so the checks go on and
        // cleanup() closes it.
        QTest::newRow("language") << "language" << QByteArray() << "choose:Farsi" << "plang"
                                  << QByteArray("Farsi") << false;
        // Playback continues by default, so one click on a fresh table stores 0. The next row
        // starts from a stored 0 to cover the way back.
        QTest::newRow("continue playback off") << "continuePlayback" << QByteArray() << "click" << "pcont"
                                               << QByteArray("0") << false;
        QTest::newRow("continue playback on") << "continuePlayback" << QByteArray("0") << "click" << "pcont"
                                              << QByteArray("1") << false;
        QTest::newRow("pause on focus") << "pauseOnFocus" << QByteArray() << "click" << "ppause"
                                        << QByteArray("1") << false;
        QTest::newRow("low complexity") << "lowComplexity" << QByteArray() << "click" << "vlow"
                                        << QByteArray("1") << false;
        QTest::newRow("gpu") << "gpu" << QByteArray() << "click" << "vgpu" << QByteArray("1") << true;
        // The stored number is the button's place counted from one, so quality3 stores 3, shown as
        // low quality.
        QTest::newRow("quality low") << "quality3" << QByteArray() << "click" << "vquality" << QByteArray("3")
                                     << true;
        QTest::newRow("quality medium") << "quality2" << QByteArray("3") << "click" << "vquality"
                                        << QByteArray("2") << true;
        // Starts from 2 because 1 is the default, and clicking a radio button that is already
        // checked changes nothing.
        QTest::newRow("quality high") << "quality1" << QByteArray("2") << "click" << "vquality"
                                      << QByteArray("1") << true;
        QTest::newRow("device of the sound server") << "device" << QByteArray() << "choose#1" << "adevice"
                                                    << QByteArray() << false;
        QTest::newRow("sample type") << "sampleType" << QByteArray() << "choose:Int16" << "asample"
                                     << QByteArray("Int16") << false;
        QTest::newRow("sample rate") << "sampleRate" << QByteArray() << "choose:44100" << "arate"
                                     << QByteArray("44100") << false;
        // The rate is stored as a number, so its Auto entry is written as 0 and not as text.
        QTest::newRow("sample rate auto") << "sampleRate" << QByteArray("48000") << "choose:Auto" << "arate"
                                          << QByteArray("0") << false;
        QTest::newRow("mono") << "mono" << QByteArray() << "click" << "amono" << QByteArray("1") << false;
        QTest::newRow("amplify") << "amplify" << QByteArray("1") << "click" << "aamp" << QByteArray("0")
                                 << false;
    }
    void controls()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, storedBefore);
        QFETCH(QString, action);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, video);

        QMap<QString, QByteArray> before;
        if (!storedBefore.isNull())
            before.insert(key, storedBefore);
        storeAndLoad(before);
        build();
        QSignalSpy videoSpy(screen, &SSettings::videoChanged);
        // Filled after build(), since the pointers belong to this row's screen. The quality names
        // count from one, the array from zero.
        const QMap<QString, QWidget *> widgets{
            {"language", screen->language},       {"continuePlayback", screen->continuePlayback},
            {"pauseOnFocus", screen->pauseOnFocus}, {"lowComplexity", screen->lowComplexity},
            {"gpu", screen->gpu},                 {"quality1", screen->quality[0]},
            {"quality2", screen->quality[1]},     {"quality3", screen->quality[2]},
            {"device", screen->device},           {"sampleType", screen->sampleType},
            {"sampleRate", screen->sampleRate},   {"mono", screen->mono},
            {"amplify", screen->amplify},
        };
        QWidget *widget = widgets.value(control);
        QVERIFY(widget);
        // click() on a disabled button does nothing, so this check separates a disabled control
        // from one that fails to store.
        QVERIFY(widget->isEnabled());
        screen->scroll->ensureWidgetVisible(widget);   // as the user scrolls to it
        if (action == "click") {
            // The button's own click: a synthetic mouse click could miss its
            // hit area while another test's window shares the display.
            auto *button = qobject_cast<QAbstractButton *>(widget);
            QVERIFY(button);
            button->click();
        } else {
            auto *box = qobject_cast<QComboBox *>(widget);
            QVERIFY(box);
            if (action.startsWith("choose#")) {
                // The sound server's devices follow the default entry; the
                // test machine's server has one at least.
                const int index = action.section('#', 1).toInt();
                QVERIFY2(box->count() > index, qPrintable(items(box).join(", ")));
                box->setCurrentIndex(index);
                // The device name depends on the machine, so the text actually selected becomes
                // the expected value for the row and the member.
                value = box->currentText().toUtf8();
            } else {
                const QString text = action.section(':', 1);
                QVERIFY(box->findText(text) >= 0);
                box->setCurrentText(text);
            }
        }
        QCOMPARE(stored(key), value);
        QCOMPARE(member(key), value);
        // Exactly one signal is allowed. Choosing another quality toggles two radio buttons, the
        // old one off and the new one on, and must still be reported once.
        QCOMPARE(videoSpy.count(), video ? 1 : 0);
    }

    // Every control starts from the stored value; a stored text that is not
    // among a box's entries leaves the box on its first entry and the member
    // as it was, and writes nothing.
    void startValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("storedValue");
        QTest::addColumn<QString>("shown");   // the box's text, or "checked" / "unchecked"

        QTest::newRow("language") << "plang" << QByteArray("Kurdi") << "Kurdi";
        // Arabic is the first entry, so it is shown for the unknown "Latin", while the member and
        // the row both keep "Latin".
        QTest::newRow("unknown language") << "plang" << QByteArray("Latin") << "Arabic";
        QTest::newRow("sample type") << "asample" << QByteArray("UInt8") << "UInt8";
        QTest::newRow("unknown sample type") << "asample" << QByteArray("Int24") << "Auto";
        QTest::newRow("sample rate") << "arate" << QByteArray("8000") << "8000";
        // 12345 is a valid number and is loaded as such. It is only missing from the box, which
        // therefore shows Auto.
        QTest::newRow("unknown sample rate") << "arate" << QByteArray("12345") << "Auto";
        QTest::newRow("unknown device") << "adevice" << QByteArray("Gone Device") << "Default Output Device";
        // The null sink that the test machine's sound server is started with.
        QTest::newRow("device of the sound server") << "adevice" << QByteArray("null_out") << "null_out";
        QTest::newRow("gpu") << "vgpu" << QByteArray("1") << "checked";
        QTest::newRow("continue playback off") << "pcont" << QByteArray("0") << "unchecked";
        QTest::newRow("mono") << "amono" << QByteArray("1") << "checked";
        QTest::newRow("quality") << "vquality" << QByteArray("2") << "Medium";
    }
    void startValues()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, storedValue);
        QFETCH(QString, shown);

        storeAndLoad({{key, storedValue}});
        build();
        const QMap<QString, QWidget *> widgets{
            {"plang", screen->language}, {"asample", screen->sampleType}, {"arate", screen->sampleRate},
            {"adevice", screen->device}, {"vgpu", screen->gpu},           {"pcont", screen->continuePlayback},
            {"amono", screen->mono},
        };
        QString text;
        if (key == "vquality") {
            // Texts of all checked buttons are joined, so two checked at once would give a string
            // that matches no expected label.
            for (QRadioButton *r : screen->quality)
                if (r->isChecked())
                    text += r->text();
        } else if (auto *box = qobject_cast<QComboBox *>(widgets.value(key))) {
            text = box->currentText();
        } else if (auto *check = qobject_cast<QCheckBox *>(widgets.value(key))) {
            text = check->isChecked() ? "checked" : "unchecked";
        }
        QCOMPARE(text, shown);
        // Checked for the unknown values too: filling the boxes must not pass their first entry on
        // to the member or the table.
        QCOMPARE(member(key), storedValue);
        QCOMPARE(stored(key), storedValue);
        // Selecting the stored language while the screen is set up must not count as a change and
        // raise the restart question.
        QVERIFY(!openDialog());
    }

    // The buffer label follows the slider; only a released handle stores it.
    void bufferOnRelease()
    {
        storeAndLoad({});
        build();
        QCOMPARE(screen->buffer->value(), 2);
        QCOMPARE(screen->bufferLabel->text(), QString("Buffer 2MB"));

        // Marks the handle as held, as during a drag. The two moves that follow must reach the
        // label but neither the table nor the member.
        screen->buffer->setSliderDown(true);
        screen->buffer->setSliderPosition(17);
        screen->buffer->setSliderPosition(40);
        QCOMPARE(screen->bufferLabel->text(), QString("Buffer 40MB"));
        QCOMPARE(stored("pcache"), QByteArray());
        QCOMPARE(CONFIG->pcache, 2);
        // Letting go is what stores the value, and only the last position, 40, is written.
        screen->buffer->setSliderDown(false);
        QCOMPARE(stored("pcache"), QByteArray("40"));
        QCOMPARE(CONFIG->pcache, 40);

        // A click jumps the handle and stores the value on release.
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        // Three quarters along a range that ends at 99 is roughly 75. The bounds of 60 and 90
        // leave room for the handle's width and the style's margins.
        const QPoint right(screen->buffer->width() * 3 / 4, screen->buffer->height() / 2);
        QTest::mousePress(screen->buffer, Qt::LeftButton, {}, right);
        const int pressed = screen->buffer->value();
        QVERIFY2(pressed > 60 && pressed < 90, qPrintable(QString::number(pressed)));
        QCOMPARE(screen->bufferLabel->text(), QString("Buffer %1MB").arg(pressed));
        // The press has already moved the slider and the label, but the row must hold 40 until the
        // button is released.
        QCOMPARE(stored("pcache"), QByteArray("40"));
        QTest::mouseRelease(screen->buffer, Qt::LeftButton, {}, right);
        QCOMPARE(stored("pcache"), QByteArray::number(pressed));

        // The wheel moves the value and the label, and stores nothing.
        const QPoint at(screen->buffer->width() / 2, screen->buffer->height() / 2);
        // An angle delta of -120 is one ordinary wheel notch towards the user.
        QWheelEvent wheel(at, screen->buffer->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(screen->buffer, &wheel);
        QVERIFY(screen->buffer->value() != pressed);
        QCOMPARE(screen->bufferLabel->text(), QString("Buffer %1MB").arg(screen->buffer->value()));
        // Label and slider have moved on, while the row and the member both stay at the value of
        // the last release.
        QCOMPARE(stored("pcache"), QByteArray::number(pressed));
        QCOMPARE(CONFIG->pcache, pressed);
    }

    // The wheel scrolls the pane over a box that the user has not clicked;
    // it changes no setting on its way.
    void wheelOverBoxesScrollsThePane()
    {
        storeAndLoad({});
        build();
        // Lower than the usual 700, so that the content overflows and the pane has somewhere to
        // scroll.
        screen->resize(350, 300);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QScrollBar *bar = screen->scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (QComboBox *box : {screen->language, screen->from, screen->sampleRate}) {
            const int before = bar->value();
            const QString text = box->currentText();
            const QPoint at(box->width() / 2, box->height() / 2);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // A wheel event that a widget ignores is handed on to its parents. That is how an
            // event sent to the box can move the pane's scroll bar.
            QApplication::sendEvent(box, &wheel);
            QCOMPARE(box->currentText(), text);
            QVERIFY2(bar->value() > before, qPrintable(box->currentText()));
            // Back to the top, so the next box again has room below and its notch can raise the
            // bar's value.
            bar->setValue(0);
        }
        QVERIFY(!openDialog());
        // The three keys belong to the three boxes tried above. storeAndLoad() set English in the
        // member only, so even the language row must be absent.
        QCOMPARE(stored("plang"), QByteArray());
        QCOMPARE(stored("dlfrom"), QByteArray());
        QCOMPARE(stored("arate"), QByteArray());
    }

    // A stored buffer beyond the slider's range shows as stored and leaves
    // the handle at the end of the range.
    void bufferBeyondRange()
    {
        // 100 is the highest value that loading lets through, one above the slider's end at 99.
        // The label must therefore come from the member and not from the handle.
        storeAndLoad({{"pcache", "100"}});
        build();
        QCOMPARE(screen->bufferLabel->text(), QString("Buffer 100MB"));
        QCOMPARE(screen->buffer->value(), 99);
        QCOMPARE(stored("pcache"), QByteArray("100"));
    }

    // Choosing the current language does nothing; another one is stored and
    // the restart question follows. answer: the button pressed.
    void language_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("quits");
        QTest::addColumn<bool>("failureShown");

        // Selecting the entry that is already current is no change, so no dialog appears and the
        // answer is left empty.
        QTest::newRow("current language") << "English" << QString() << true << 0 << 0 << false;
        QTest::newRow("later") << "Farsi" << "Later" << true << 0 << 0 << false;
        QTest::newRow("restart") << "Farsi" << "Restart" << true << 1 << 1 << false;
        // One start is attempted and reports failure. The program must then keep running, so no
        // quit is expected, and a second dialog tells the user.
        QTest::newRow("restart that cannot start") << "Arabic" << "Restart" << false << 1 << 0 << true;
    }
    void language()
    {
        QFETCH(QString, choice);
        QFETCH(QString, answer);
        QFETCH(bool, startWorks);
        QFETCH(int, starts);
        QFETCH(int, quits);
        QFETCH(bool, failureShown);

        storeAndLoad({{"plang", "English"}});
        restart.startWorks = startWorks;
        build();
        QCOMPARE(screen->language->currentText(), QString("English"));
        screen->language->setCurrentText(choice);
        // The choice is stored before the question is answered, so "Later" keeps the new language
        // too.
        QCOMPARE(stored("plang"), choice.toUtf8());
        QCOMPARE(CONFIG->plang, choice);
        WDialog *dialog = openDialog();
        if (answer.isEmpty()) {
            QVERIFY(!dialog);
            QCOMPARE(restart.programs.size(), 0);
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(buttonTexts(dialog), (QStringList{"Later", "Restart"}));
        QVERIFY(dialog->body()->property("text").toString().contains("Language Change Restart."));
        clickButton(dialog, answer);
        QCOMPARE(restart.programs.size(), starts);
        QCOMPARE(restart.quits, quits);
        if (starts) {
            QCOMPARE(restart.programs.first(), QCoreApplication::applicationFilePath());
            QCOMPARE(restart.arguments.first(), QStringList());
        }
        // Wait until the question is hidden. Otherwise openDialog() could return it again and it
        // would be taken for the failure message.
        QTRY_VERIFY(!dialog->isVisible());
        WDialog *failure = openDialog();
        QCOMPARE(failure != nullptr, failureShown);
        if (failure)
            QVERIFY(failure->body()->property("text").toString().contains("Restart Failed."));
    }

    // "Reset DB" deletes the database and restarts; the course folders and
    // their media stay. "Cancel" keeps everything.
    void resetDatabase_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("gone");
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("reset") << "Reset DB" << true;
    }
    void resetDatabase()
    {
        QFETCH(QString, answer);
        QFETCH(bool, gone);

        storeAndLoad({});
        const QString course = TestEnv::documents() + "/Kestrova/5a0000000000000000000001";
        QVERIFY(QDir().mkpath(course + "/data"));
        const QString media = course + "/aa00000000000000000000aa.lumo";
        {
            // The inner scope closes the file, so its bytes are on disk before the reset runs.
            QFile f(media);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("media bytes");
        }
        // Gives the table one course, so that the cancel case can prove the rows are still there.
        QVERIFY(CourseRows::addImported(QByteArray("\x01"), QByteArray("\x02"), QString(), course, 0));
        const QString db = QDir(Database::folder()).filePath("kv5.db");
        // Without this check, a wrong file name would make the reset row pass, since the file
        // would be missing from the start.
        QVERIFY(QFile::exists(db));
        build();

        screen->reset->click();
        WDialog *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(buttonTexts(dialog), (QStringList{"Cancel", "Reset DB"}));
        clickButton(dialog, answer);
        QCOMPARE(QFile::exists(db), !gone);
        QCOMPARE(restart.programs, gone ? QStringList{QCoreApplication::applicationFilePath()} : QStringList());
        QCOMPARE(restart.quits, gone ? 1 : 0);
        // Checked for both answers: the reset removes the database file but must not follow the
        // course's path into its folder.
        QVERIFY(QFile::exists(media));
        QVERIFY(QFileInfo(course + "/data").isDir());
        // The rows are read only after a cancel, since the reset has deleted the database that
        // held them.
        if (!gone) {
            QCOMPARE(CourseRows::all().size(), 1);
        }
    }
};

KV_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
