// The playback session driven through the main window: the watch log and its
// report, the resume position, the exam gate, passed exams, deleting media
// files and closing during an exam (the speed warning is the session test's).

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "controller/Session.h"
#include "controller/Win.h"
#include "lessons/MError.h"
#include "media/Decoder.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "settings/SSettings.h"
#include "shell/Config.h"
#include "shell/ConfigRows.h"
#include "shell/Hosts.h"
#include "shell/MetaRows.h"
#include "shell/PackageRows.h"
#include "shell/UploadRows.h"
#include "shell/WDialog.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <csignal>

using WatchLog = Session::WatchLog;
using Seconds = QList<QPair<int, bool>>;   // (second, after-seek) as the engine reports them
// Exercises one main window shared by the whole class: tests set its public state or emit signals
// as the engine and the screens would, then read the outcome back from the database rows, such as
// queued uploads, resume positions and stored settings. Upload and resume rows are cleared before
// each run, so exact counts can be asserted. Items and exams are locals of the test functions, so
// the window's pointers to them are reset before a function returns. Both metatypes are declared
// because QTest columns carry these list types.
Q_DECLARE_METATYPE(WatchLog)
Q_DECLARE_METATYPE(Seconds)

namespace {
const QByteArray ITEM_ID = QByteArray::fromHex("0102030405060708090a0b0c");
const QByteArray EXAM_ID = QByteArray::fromHex("aabbccddeeff001122334455");
const QByteArray LID = QByteArray::fromHex("111111111111111111111111");

// A minimal course entry. Tests differ only in id and type, and the id goes in as 24 hex digits,
// the form in which the passed exams are later compared.
QJsonObject entry(const QByteArray &id, const QString &type)
{
    return {{"_id", QString(id.toHex())}, {"name", "Item"}, {"type", type}, {"len", 600}};
}

QList<QByteArray> uploadBodies()
{
    QList<QByteArray> bodies;
    for (const UploadRow &row : UploadRows::all())
        bodies << row.body;
    return bodies;
}

// Finds visible dialogs with a label containing the text. A dialog is added once per matching
// label, so a size of 1 means exactly one such label is on screen.
QList<WDialog *> openDialogs(QWidget *parent, const QString &text)
{
    QList<WDialog *> found;
    for (WDialog *d : parent->findChildren<WDialog *>()) {
        for (QLabel *l : d->findChildren<QLabel *>())
            if (d->isVisible() && l->text().contains(text))
                found << d;
    }
    return found;
}
}

class TestWinSession : public QObject
{
    Q_OBJECT

private:
    Win *win = nullptr;
    // Serves as the media directory of the WMedia rows; only deleteBothVariantsOnly() puts files
    // into it.
    QTemporaryDir folder;

    // Plays the current media through the engine's Playing signal.
    void play(const QList<QPair<int, bool>> &seconds)
    {
        // Emits the signal directly, so no file is decoded and no real time passes. A true second
        // value marks a second reached by seeking.
        for (const auto &s : seconds)
            emit win->decoder()->Playing(s.first, s.second);
    }
    void closeDialogs()
    {
        // Deleted at once rather than with deleteLater(), which would leave the dialogs findable
        // until the event loop runs.
        for (WDialog *d : win->findChildren<WDialog *>())
            delete d;
    }

private slots:
    void initTestCase()
    {
        // The database has to be open before init() first clears its rows. The hosts are loopback
        // addresses, set before the window exists, so requests stay on this machine.
        QVERIFY(TestEnv::openDatabase());
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
        win = new Win();
    }

    void cleanupTestCase() { delete win; }

    // QTest calls this before every test function and again for each data row. ConfigRows and
    // PackageRows are not cleared, so their values carry over between tests.
    void init()
    {
        QVERIFY(UploadRows::clear());
        QVERIFY(MetaRows::clear());
        closeDialogs();
    }

    // The settings screen offers the sound server's devices, which the window
    // asks of the engine (the program links no sound library of its own).
    void settingsOfferTheEnginesDevices()
    {
        const QStringList devices = win->sidePanel()->settings->outputDevices();
        QVERIFY2(devices.contains("null_out"), qPrintable(devices.join(", ")));
    }

    // A unit is five seconds, rounded to the nearest; whole seconds divided by five never end in
    // .5, so no tie can occur. The last row gives the largest value that two bytes hold: 327675 /
    // 5 = 65535.
    void units_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("unit");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2 (0.4) rounds down") << 2 << 0;
        QTest::newRow("3 (0.6) rounds up") << 3 << 1;
        QTest::newRow("62 (12.4)") << 62 << 12;
        QTest::newRow("63 (12.6)") << 63 << 13;
        QTest::newRow("100") << 100 << 20;
        QTest::newRow("65535 units fit") << 327675 << 65535;
    }
    void units()
    {
        QFETCH(int, second);
        QFETCH(int, unit);
        QCOMPARE(int(Session::unit(second)), unit);
    }

    // Expected ranges are in units, the resume position in seconds. A second flagged as after-seek
    // closes the running range and opens a new one.
    void watchLog_data()
    {
        QTest::addColumn<Seconds>("seconds");
        QTest::addColumn<WatchLog>("log");
        QTest::addColumn<int>("resume");
        using P = QPair<int, bool>;
        // The leading -1 must not become the start of the range, which stays at 0; 100 / 5 gives
        // the end, 20.
        QTest::newRow("0 to 100 without seeking") << QList<P>{{-1, false}, {0, false}, {50, false}, {100, false}}
                                                  << WatchLog{{0, 20}} << 100;
        // 40 / 5 = 8 ends the first range; 300 / 5 = 60 and 350 / 5 = 70 bound the second. The
        // skipped stretch from 40 to 300 appears in neither.
        QTest::newRow("seek from 40 to 300, stop at 350")
            << QList<P>{{0, false}, {40, false}, {300, true}, {350, false}} << WatchLog{{0, 8}, {60, 70}} << 350;
        QTest::newRow("5 seconds are not reported") << QList<P>{{0, false}, {5, false}} << WatchLog{} << 5;
        // Six seconds pass the limit: 10 / 5 = 2, and 16 / 5 = 3.2 rounds to 3.
        QTest::newRow("6 seconds are") << QList<P>{{10, true}, {16, false}} << WatchLog{{2, 3}} << 16;
    }
    void watchLog()
    {
        QFETCH(Seconds, seconds);
        QFETCH(WatchLog, log);
        QFETCH(int, resume);
        WMedia row(entry(ITEM_ID, "vid"), 1, nullptr, nullptr, nullptr, QDir(folder.path()), nullptr);
        // Set directly instead of through openItem(), so only the session's bookkeeping is under
        // test.
        win->currentItem = &row;
        win->currentMedia = &row;
        play(seconds);
        win->stopSession(false, true);   // as at closing: stored, not sent
        QVERIFY(!win->currentItem);
        QCOMPARE(win->position, 0);
        QVERIFY(win->watchLog.isEmpty());

        const QList<QByteArray> bodies = uploadBodies();
        // A stretch too short to report queues no upload at all, yet its resume position is still
        // stored, as the check after this block shows.
        if (log.isEmpty()) {
            QVERIFY(bodies.isEmpty());
        } else {
            QCOMPARE(bodies.size(), 1);
            const QByteArray payload = Session::watchPayload(ITEM_ID, log);
            QCOMPARE(payload.size(), 12 + 4 * log.size());
            QCOMPARE(bodies[0].left(2), QByteArray("\x6e\x01", 2));   // kind byte 110, format 1
            QVERIFY(bodies[0].endsWith(payload));
        }
        QCOMPARE(MetaRows::resumePosition(ITEM_ID, -1), qint64(resume));
        // The row is a local variable, so the window must not keep pointing at it after the
        // return.
        win->currentMedia = nullptr;
    }

    void payloadBytes()
    {
        // After the first 12 bytes each range takes two big-endian 16-bit numbers: 0, 8, 60 and
        // 300 become 0000, 0008, 003c and 012c. The 300 needs both bytes and so fixes their order.
        const QByteArray p = Session::watchPayload(ITEM_ID, {{0, 8}, {60, 300}});
        QCOMPARE(p.mid(12).toHex(), QByteArray("00000008003c012c"));
    }

    void gateExamBlocks()
    {
        WExam gate(entry(EXAM_ID, "exm"), 1, nullptr, nullptr, nullptr, false, nullptr);
        WMedia row(entry(ITEM_ID, "vid"), 2, &gate, nullptr, nullptr, QDir(folder.path()), nullptr);
        win->openItem(&row);
        // The blocked item does not become current, but its gate is already remembered as the
        // current exam, which the error screen's button then opens.
        QVERIFY(!win->currentItem);
        QCOMPARE(win->currentExam, &gate);
        QVERIFY(win->playerArea()->Error()->isVisible());
        // "Go to Exam" opens the gate exam.
        emit win->playerArea()->Error()->GoToExam();
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
        QCOMPARE(win->currentItem, static_cast<WContent *>(&gate));
        QCOMPARE(win->currentExam, &gate);
        win->stopSession(false, false);
        QVERIFY(!win->currentItem && !win->currentExam);
    }

    void passedExamIsRecorded()
    {
        QVERIFY(PackageRows::addImported(LID, "{}", "{}"));
        win->lid = LID;
        // An existing value in the user data shows that recording the exam adds to the object
        // instead of replacing it.
        win->packageUser = QJsonObject{{"overlay", 1}};
        WExam exam(entry(EXAM_ID, "exm"), 1, nullptr, nullptr, nullptr, true, nullptr);
        win->examFinished(&exam, QByteArray("report"));
        const QList<QByteArray> bodies = uploadBodies();
        QCOMPARE(bodies.size(), 1);   // sent at once (and kept while the service is away)
        QCOMPARE(quint8(bodies[0].at(0)), quint8(111));
        QVERIFY(bodies[0].endsWith("report"));
        // Read from the database row, not from the window's copy, so the test proves that the
        // change was stored.
        const QJsonObject user = QJsonDocument::fromJson(PackageRows::user(LID)).object();
        QCOMPARE(user.value("exams").toArray(), QJsonArray{QString(EXAM_ID.toHex())});
        QCOMPARE(user.value("overlay").toInt(), 1);
    }

    void deleteBothVariantsOnly()
    {
        // One item can own two files, named by its hex id with and without an L before the
        // extension. Any other file in the folder must survive.
        const QString hex = ITEM_ID.toHex();
        QDir dir(folder.path());
        for (const QString &name : {hex + ".lumo", hex + "L.lumo", QString("notes.txt")}) {
            // Opening for writing creates an empty file, and the destructor closes it at the end
            // of each pass.
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        WMedia row(entry(ITEM_ID, "vid"), 1, nullptr, nullptr, nullptr, dir, nullptr);
        win->deleteMediaFiles(&row);
        QVERIFY(!dir.exists(hex + ".lumo"));
        QVERIFY(!dir.exists(hex + "L.lumo"));
        QVERIFY(dir.exists("notes.txt"));
        win->deleteMediaFiles(&row);   // missing files are no error
    }

    void closingDuringExam()
    {
        WExam exam(entry(EXAM_ID, "exm"), 1, nullptr, nullptr, nullptr, false, nullptr);
        // The running flag is what refuses the close: the window stays visible and shows one
        // dialog. With the flag off, the second close succeeds although currentExam is still set.
        exam.running = true;
        win->currentExam = &exam;
        win->show();
        win->close();
        QVERIFY(win->isVisible());
        QCOMPARE(openDialogs(win, Win::tr("Exam Active.")).size(), 1);

        exam.running = false;
        // Set after the refused close, so the rows read below must come from the successful one.
        CONFIG->prate = 7;
        CONFIG->pgain = 33;
        win->close();
        QVERIFY(!win->isVisible());
        const QMap<QString, QByteArray> stored = ConfigRows::all();
        QCOMPARE(stored.value("pgain"), QByteArray("33"));
        QCOMPARE(stored.value("prate"), QByteArray("7"));
        win->currentExam = nullptr;
    }

    // A termination request ends the program as a window close does: the
    // playing item's report and position are stored, the controls' values too.
    void terminationClosesAsAWindowDoes_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationClosesAsAWindowDoes()
    {
        QFETCH(int, number);
        WMedia row(entry(ITEM_ID, "vid"), 1, nullptr, nullptr, nullptr, QDir(folder.path()), nullptr);
        win->currentItem = &row;
        win->currentMedia = &row;
        win->show();
        play({{0, false}, {10, false}, {20, false}});
        // Differs from the 33 that closingDuringExam() stored, so a leftover row cannot satisfy
        // the check below.
        CONFIG->pgain = 44;
        ::raise(number);
        // Polls through the event loop, since the window need not have closed when raise()
        // returns. The default action of either signal would end the test process here.
        QTRY_VERIFY(!win->isVisible());
        QVERIFY(!win->currentItem);
        const QList<QByteArray> bodies = uploadBodies();
        QCOMPARE(bodies.size(), 1);
        // 20 seconds are 4 units, hence the single range from 0 to 4.
        QVERIFY(bodies[0].endsWith(Session::watchPayload(ITEM_ID, {{0, 4}})));
        QCOMPARE(MetaRows::resumePosition(ITEM_ID, -1), qint64(20));
        QCOMPARE(ConfigRows::all().value("pgain"), QByteArray("44"));
        win->currentMedia = nullptr;
    }
};

KV_TEST_MAIN(TestWinSession)
#include "tst_win_session.moc"
