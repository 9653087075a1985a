// Starting an online exam asks the local course service first: no wait starts
// the exam, a wait from "x-wait" stores its time base and counts down, a
// refused connection says so and leaves "Start Exam" usable.

#include "content/WExam.h"
#include "lessons/BLoad.h"
#include "lessons/MExam.h"
#include "library/ServiceFixture.h"
#include "shell/MetaRows.h"
#include "shell/WLoad.h"

#include <QLabel>

namespace {
// Runs the exam panel against a local test server over the real request path. init() wires the
// panel's requester to the fixture's service, and each test sets the wait or fault on the server,
// emits the start signal and lets the event loop run until the button is no longer busy. The
// server, the opened course and the database are shared by all tests, so init() clears faults,
// recorded requests and stored rows, while the panel and its exam are made anew.
const char *EXAM = "e0000000000000000000e0e1";
constexpr qint64 NOW = 1700000000;
constexpr int WAIT_MINUTES = 10;
constexpr int REPLY_WAIT_MS = 10000;

// Gives -1 when no wait is stored for the exam.
qint64 storedTime()
{
    return MetaRows::examTime(QByteArray::fromHex(EXAM), -1);
}
}

class TestExamOnline : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    std::unique_ptr<MExam> panel;
    std::unique_ptr<WExam> row;
    // Counted where the panel asks, not where the server receives, so a request repeated by the
    // network layer does not change it.
    int asked = 0;   // status requests the panel sent

    // Picks the exam requests out of everything posted by their first byte, 50, which is the "32"
    // at the start of the expected hex. Empty bodies are skipped before that byte is read.
    QList<DevRequest> examRequests() const
    {
        QList<DevRequest> out;
        for (const DevRequest &r : fixture.posts())
            if (!r.body.isEmpty() && quint8(r.body.at(0)) == 50)
                out << r;
        return out;
    }

private slots:
    // Each step needs the one before: the server must run before the course can be opened through
    // it.
    void initTestCase()
    {
        QVERIFY(fixture.startServer());
        QVERIFY(fixture.reset());
        QVERIFY(fixture.open(ServiceFixture::CID_A));
    }

    void init()
    {
        fixture.server.clearFaults();
        fixture.server.clearRequests();
        QVERIFY(MetaRows::clear());
        const QJsonObject entry{{"type", "exm"}, {"stat", 1}, {"_id", EXAM}, {"name", "Online"},
                                {"items", QJsonArray{QJsonObject{{"_id", "0000000000000000000000a1"},
                                                                 {"desc", "Q"}, {"opts", QJsonArray{"a", "b"}}}}},
                                {"exam", QJsonObject{{"mark", 50}, {"wait", WAIT_MINUTES}, {"online", 1}}}};
        row.reset(new WExam(entry, 1, nullptr, nullptr, nullptr, false, nullptr));
        panel.reset(new MExam);
        // The clock stands still, so the stored time base can be compared exactly however long the
        // reply takes.
        panel->SetClock([] { return NOW; });
        asked = 0;
        panel->SetRequester([this](const QByteArray &payload, std::function<void(int, int)> done) {
            ++asked;
            fixture.service->sendExamRequest(payload, std::move(done));
        });
        panel->Show(row.get());
    }

    // The panel goes before the exam it was shown.
    void cleanup()
    {
        panel.reset();
        row.reset();
    }

    // The stored time base depends on both waits. With 120 s from the service and the exam's own
    // 600 s it is NOW - 480, so the 600 s end at NOW + 120 and the label starts at 2:0.
    void start_data()
    {
        QTest::addColumn<int>("wait");   // "x-wait" seconds the service answers
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("countdown");
        QTest::newRow("no wait") << 0 << true << "";
        QTest::newRow("two minutes") << 120 << false << "2:0";
    }
    void start()
    {
        QFETCH(int, wait);
        QFETCH(bool, starts);
        QFETCH(QString, countdown);
        fixture.server.state().setExamWait(EXAM, wait);
        emit panel->StartButton()->Clicked();
        // The reply comes through the event loop, which has not run yet, so the button must still
        // be busy here.
        QVERIFY(panel->StartButton()->Busy());
        // Asks whether the indicator would show if the button did, so the result does not depend
        // on the panel being on screen.
        QVERIFY(panel->StartButton()->Indicator()->isVisibleTo(panel->StartButton()));
        QTest::mouseClick(panel->StartButton(), Qt::LeftButton);   // ignored while busy
        QTRY_VERIFY_WITH_TIMEOUT(!panel->StartButton()->Busy(), REPLY_WAIT_MS);
        QVERIFY(!panel->StartButton()->Indicator()->isVisibleTo(panel->StartButton()));

        // One request after two clicks shows that the second was ignored.
        QCOMPARE(asked, 1);
        // (the network layer may send a request again on a fresh connection)
        const QList<DevRequest> sent = examRequests();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last().body.toHex(), QByteArray("3201") + ServiceFixture::LID + EXAM);
        QCOMPARE(row->running, starts);
        QCOMPARE(panel->QuestionBox()->isHidden(), !starts);
        QVERIFY(panel->ConnectionLabel()->isHidden());
        if (starts) {
            // A start without a wait must store nothing, or the exam would open in a wait next
            // time.
            QCOMPARE(storedTime(), qint64(-1));
        } else {
            // The wait counts from a time base such that wait minutes end when x-wait does.
            QCOMPARE(storedTime(), NOW - (WAIT_MINUTES * 60 - wait));
            QVERIFY(!panel->RetakeLabel()->isHidden());
            QVERIFY(panel->RetakeLabel()->text().endsWith(": " + countdown));
            QVERIFY(panel->StartButton()->isHidden());
        }
    }

    void refusedConnection()
    {
        QString error;
        // The fault is given as text; if the server can't read it, the test stops with the
        // server's message instead of running without the fault.
        QVERIFY2(fixture.server.addFault("method=POST;refuse=1", &error), qPrintable(error));
        emit panel->StartButton()->Clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->StartButton()->Busy(), REPLY_WAIT_MS);
        QVERIFY(!panel->ConnectionLabel()->isHidden());
        // No answer is not taken as "no wait": the exam must not start, and its questions stay
        // hidden.
        QVERIFY(!row->running);
        QVERIFY(!panel->StartButton()->isHidden());
        QVERIFY(panel->QuestionBox()->isHidden());

        // "Start Exam" stays usable: the next click asks again and starts.
        fixture.server.clearFaults();
        // Set again because start() last gave this exam 120 s on the same server, and init() does
        // not set it back.
        fixture.server.state().setExamWait(EXAM, 0);
        emit panel->StartButton()->Clicked();
        // The message goes away with the click itself, before the new reply is in.
        QVERIFY(panel->ConnectionLabel()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(row->running, REPLY_WAIT_MS);
    }
};

KV_TEST_MAIN(TestExamOnline)
#include "tst_exam_online.moc"
