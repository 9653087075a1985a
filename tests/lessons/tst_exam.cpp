// The exam panel: grading and the report bytes, the wait and retake texts, the
// retake wait with its stored time base, the countdown of a timed exam, who
// reports, and the shuffled option cells.

#include "content/WExam.h"
#include "lessons/BLoad.h"
#include "lessons/MExam.h"
#include "lessons/WQuestion.h"
#include "shell/MetaRows.h"
#include "support/TestEnv.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QAbstractButton>
#include <memory>
#include <set>

namespace {
// Drives an exam panel without a real service or real waiting: buttons are worked by emitting
// their signals, and seconds pass by calling the tick methods. examEntry() builds the JSON entry,
// makeExam() turns it into the exam that row owns, the panel shows it, and answer() chooses
// options and ends it. The tests then read the labels, the Finished signal and the stored time
// base. init() hands the panel lambdas over clock and requests, so a test moves "now" by assigning
// clock. The stored time is looked up by exam id, so init() also clears the stored rows before
// each test.
const QString EXAM_HEX = "e0000000000000000000e0e0";
// A fixed "now" for the retake waits (seconds since the epoch).
constexpr qint64 T0 = 1700000000;

// The number is written as two hex digits at the end of the id, so question 10 ends in "0a". The
// report rows rely on ids that differ only there.
QString questionHex(int i)
{
    return QString("0000000000000000000000%1").arg(i, 2, 16, QChar('0'));
}

// The defaults describe an untimed offline exam of three questions with a pass mark of 50 and no
// retake wait. A test sets just the fields it is about. minutes and wait are both in minutes.
struct ExamShape {
    int questions = 3;
    int mark = 50;
    int minutes = 0;
    int wait = 0;
    bool online = false;
    bool passed = false;
};

// The right answer is the first option of every question, so choosing 0 is correct and 1 to 3 are
// wrong. Every entry gets the same exam id; a test that needs two different exams has to change
// the id of one afterwards.
QJsonObject examEntry(const ExamShape &shape)
{
    QJsonArray items;
    for (int i = 1; i <= shape.questions; ++i)
        items.append(QJsonObject{{"_id", questionHex(i)},
                                 {"desc", QString("Question %1").arg(i)},
                                 {"opts", QJsonArray{"right", "wrong a", "wrong b", "wrong c"}}});
    return QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", EXAM_HEX}, {"name", "Entry check"},
                       {"items", items},
                       {"exam", QJsonObject{{"mark", shape.mark}, {"time", shape.minutes}, {"wait", shape.wait},
                                            {"preq", 1}, {"online", shape.online ? 1 : 0}}}};
}

// Returns -1 when no time is stored for the exam, which the tests use to check that no wait was
// started.
qint64 storedTime()
{
    return MetaRows::examTime(QByteArray::fromHex(EXAM_HEX.toLatin1()), -1);
}
}

class TestExam : public QObject
{
    Q_OBJECT

    std::unique_ptr<MExam> panel;
    // Owns the exam the panel is showing. Members are destroyed in reverse order, which would
    // delete the exam before the panel, so cleanup() resets them by hand.
    std::unique_ptr<WExam> row;
    // The panel reads this through the lambda set in init(), so a new value counts from the next
    // time the panel asks. It does not move by itself.
    qint64 clock = T0;
    int requests = 0;

    // Replaces and deletes the exam made before, so a pointer from an earlier call must not be
    // used any more. The pointer returned stays owned by row.
    WExam *makeExam(const ExamShape &shape)
    {
        row.reset(new WExam(examEntry(shape), 1, nullptr, nullptr, nullptr, shape.passed, nullptr));
        return row.get();
    }

    // Chooses option k of each question (-1: none) and ends the exam.
    void answer(const QList<int> &choices)
    {
        // A button's id is the option's index in the JSON entry, not its place on screen, so the
        // choice means the same however the cells were shuffled. The list may not be longer than
        // the exam's questions.
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i] >= 0)
                panel->Questions()[i]->group->button(choices[i])->click();
        emit panel->EndButton()->Clicked();
    }

private slots:
    void initTestCase() { QVERIFY(TestEnv::openDatabase()); }

    // Qt Test runs this before every test function and again before each data row, so no row sees
    // the panel or the counters of another.
    void init()
    {
        // The tests share one exam id. A time base left by a failed exam would make the next test
        // open in the retake wait, without "Start Exam".
        QVERIFY(MetaRows::clear());
        clock = T0;
        requests = 0;
        panel.reset(new MExam);
        panel->resize(900, 600);
        panel->SetClock([this] { return clock; });
        // An online exam's service answers at once: no wait.
        panel->SetRequester([this](const QByteArray &, std::function<void(int, int)> done) {
            // The answer is given inside the call, so an online exam is already running when the
            // emit of the start signal returns. The tests check it right after, with no event
            // loop.
            ++requests;
            done(0, 0);
        });
    }

    // The panel goes first because it was shown the exam that row owns.
    void cleanup()
    {
        panel.reset();
        row.reset();
    }

    // A report is the exam id, one byte with the number of correct answers, then for each answered
    // question its id and one byte with the chosen option. Three right answers give the exam id,
    // 03, then each question id followed by 00.
    void grading_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("report");   // hex
        const QString e = EXAM_HEX, q1 = questionHex(1), q2 = questionHex(2), q3 = questionHex(3),
                      q4 = questionHex(4);
        QTest::newRow("all correct") << 3 << 60 << QList<int>{0, 0, 0} << true << "3 از 3"
                                     << e + "03" + q1 + "00" + q2 + "00" + q3 + "00";
        QTest::newRow("none correct") << 3 << 60 << QList<int>{1, 2, 3} << false << "0 از 3"
                                      << e + "00" + q1 + "01" + q2 + "02" + q3 + "03";
        // The share is taken of all questions, not of the answered ones: 1 of 3 is 33 %, which
        // meets 30. Question 2 is missing from the report, so a reader can't tell its place by
        // counting.
        QTest::newRow("unanswered left out") << 3 << 30 << QList<int>{0, -1, 3} << true << "1 از 3"
                                             << e + "01" + q1 + "00" + q3 + "03";
        QTest::newRow("no answer at all") << 2 << 50 << QList<int>{-1, -1} << false << "0 از 2" << e + "00";
        // With no questions there is nothing to divide by; the share counts as 0 %, so the exam
        // fails and the report ends after the zero count.
        QTest::newRow("no questions") << 0 << 50 << QList<int>{} << false << "0 از 0" << e + "00";
        // 3 of 4 is 75 %. Equal to the mark is a pass; the next row asks for 76 with the same
        // answers and fails.
        QTest::newRow("pass mark exactly met") << 4 << 75 << QList<int>{0, 0, 2, 0} << true << "3 از 4"
                                               << e + "03" + q1 + "00" + q2 + "00" + q3 + "02" + q4 + "00";
        QTest::newRow("one below the mark") << 4 << 76 << QList<int>{0, 0, 2, 0} << false << "3 از 4"
                                            << e + "03" + q1 + "00" + q2 + "00" + q3 + "02" + q4 + "00";
        // 1 of 8 is 12.5 %: rounded away from zero to 13, which meets 13.
        QTest::newRow("half rounds up") << 8 << 13 << QList<int>{0, 1, 1, 1, 1, 1, 1, 1} << true << "1 از 8"
                                        << e + "01" + q1 + "00" + questionHex(2) + "01" + questionHex(3) + "01"
                                               + q4 + "01" + questionHex(5) + "01" + questionHex(6) + "01"
                                               + questionHex(7) + "01" + questionHex(8) + "01";
    }
    void grading()
    {
        QFETCH(int, questions);
        QFETCH(int, mark);
        QFETCH(QList<int>, choices);
        QFETCH(bool, passed);
        QFETCH(QString, result);
        QFETCH(QString, report);
        ExamShape shape;
        shape.questions = questions;
        shape.mark = mark;
        shape.online = true;   // an online exam reports either way
        WExam *exam = makeExam(shape);
        QSignalSpy finished(panel.get(), &MExam::Finished);
        // Show() has to come before the start signal, because the panel acts on the exam it was
        // last shown.
        panel->Show(exam);
        emit panel->StartButton()->Clicked();
        QVERIFY(exam->running);
        QVERIFY(!panel->QuestionBox()->isHidden());
        answer(choices);

        QVERIFY(!exam->running);
        QCOMPARE(exam->passed, passed);
        QVERIFY(panel->ResultLabel()->isVisible());
        QVERIFY2(panel->ResultLabel()->text().contains(result), qPrintable(panel->ResultLabel()->text()));
        // The colour stands in the label's rich text, and only a pass has it.
        QCOMPARE(panel->ResultLabel()->text().contains("#098"), passed);
        // A passed exam is shown again for review, with the right answers green.
        QCOMPARE(panel->QuestionBox()->isVisible(), passed);
        // Exactly one signal: a second one would report the same attempt twice.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].value<WExam *>(), exam);
        QCOMPARE(finished[0][1].toByteArray().toHex(), report.toLatin1());
    }

    // Checks the rounding on its own, without an exam: to the nearest whole number, with halves
    // going up. 3 of 8 is 37.5 and gives 38. None of none has to give 0 instead of dividing by
    // zero.
    void percent_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("percent");
        QTest::newRow("1 of 8 (12.5)") << 1 << 8 << 13;
        QTest::newRow("1 of 3 (33.3)") << 1 << 3 << 33;
        QTest::newRow("2 of 3 (66.7)") << 2 << 3 << 67;
        QTest::newRow("3 of 8 (37.5)") << 3 << 8 << 38;
        QTest::newRow("none of none") << 0 << 0 << 0;
    }
    void percent()
    {
        QFETCH(int, correct);
        QFETCH(int, count);
        QFETCH(int, percent);
        QCOMPARE(MExam::Percent(correct, count), percent);
    }

    // The unit changes only above its limit: 60 is still minutes and 61 would be hours, 1440 is
    // still 24 hours and 1441 is days. The number is then rounded to the nearest whole one, so
    // 1441 minutes, just over a day, reads as 1 day.
    void waitText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("30") << 30 << "30 دقیقه";
        QTest::newRow("60") << 60 << "60 دقیقه";
        QTest::newRow("90 (1.5 hours rounds up)") << 90 << "2 ساعت";
        QTest::newRow("1440") << 1440 << "24 ساعت";
        QTest::newRow("1441") << 1441 << "1 روز";
    }
    void waitText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(MExam::WaitText(minutes), text);
    }

    // Parts are not padded with zeros, and larger units are left out while they are zero. 90061 s
    // is 86400 + 3600 + 60 + 1, shown as 1d/1:1:1.
    void retakeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("1800") << qint64(1800) << "30:0";
        QTest::newRow("3601") << qint64(3601) << "1:0:1";
        QTest::newRow("90061") << qint64(90061) << "1d/1:1:1";
        QTest::newRow("59") << qint64(59) << "59";
        // A whole minute, hour or day left is not shown as nothing left.
        QTest::newRow("60") << qint64(60) << "1:0";
        QTest::newRow("3600") << qint64(3600) << "1:0:0";
        QTest::newRow("86400") << qint64(86400) << "1d/0:0:0";
    }
    void retakeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(MExam::RetakeText(seconds), "› شرکت مجدد در آزمون پس از: " + text);
    }

    // Failing an offline exam with a wait of 30 minutes starts the retake
    // countdown at 1800 s; reopened later it goes on from the stored time, and
    // it ends with "Start Exam" after the tick that showed 1.
    void retakeWait()
    {
        ExamShape shape;
        shape.wait = 30;
        WExam *exam = makeExam(shape);
        QSignalSpy finished(panel.get(), &MExam::Finished);
        panel->Show(exam);
        panel->show();
        emit panel->StartButton()->Clicked();
        answer({1, 1, 1});
        QCOMPARE(finished.size(), 0);   // a failed offline exam sends nothing
        // The wait is kept as the moment of failing, not as its end; the time left is worked out
        // from it and the exam's wait when the exam is shown.
        QCOMPARE(storedTime(), T0);
        QVERIFY(panel->RetakeLabel()->isVisible());
        QVERIFY(panel->RetakeLabel()->text().endsWith(": 30:0"));
        QVERIFY(!panel->StartButton()->isVisible());
        QVERIFY(panel->RetakeTimer()->isActive());

        // Ten minutes later, after another exam was shown, the wait goes on.
        clock = T0 + 600;
        ExamShape other;
        std::unique_ptr<WExam> second(new WExam(examEntry(other), 2, nullptr, nullptr, nullptr, false, nullptr));
        // examEntry() gave both exams the same id. Without another one the second exam would find
        // the first one's stored wait, and the panel could not tell them apart.
        second->id = QByteArray::fromHex("0f0f0f0f0f0f0f0f0f0f0f0f");
        panel->Show(second.get());
        QVERIFY(panel->StartButton()->isVisible());
        panel->Show(exam);
        // 1800 s of waiting less the 600 s that passed leaves 1200 s, which is 20:0.
        QVERIFY(panel->RetakeLabel()->text().endsWith(": 20:0"));
        // Each tick takes one second off the panel's own count; clock stands still here. The loop
        // makes 1198 ticks, from 1200 down to 2.
        for (int left = 1199; left > 1; --left)
            panel->RetakeTick();
        QVERIFY(panel->RetakeLabel()->text().endsWith(": 2"));
        QVERIFY(!panel->StartButton()->isVisible());
        panel->RetakeTick();   // shows 1, then the wait is over
        QVERIFY(!panel->RetakeTimer()->isActive());
        QVERIFY(panel->RetakeLabel()->isHidden());
        QVERIFY(panel->ResultLabel()->isHidden());
        QVERIFY(panel->StartButton()->isVisible());

        // Once the wait is over a rebuilt view offers "Start Exam" at once.
        clock = T0 + 1800;
        // Showing the same exam twice in a row does not rebuild the view, so another one is shown
        // in between. The clock is exactly at the end of the wait, and that already counts as
        // over.
        panel->Show(second.get());
        panel->Show(exam);
        QVERIFY(panel->StartButton()->isVisible());
        QVERIFY(panel->RetakeLabel()->isHidden());
    }

    // Who reports a failure, and who waits: never an exam passed before.
    void failing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("passedBefore");
        QTest::addColumn<bool>("reports");
        QTest::addColumn<bool>("waits");
        QTest::newRow("offline, not passed before") << false << false << false << true;
        QTest::newRow("online, not passed before") << true << false << true << true;
        QTest::newRow("offline, passed before") << false << true << false << false;
        QTest::newRow("online, passed before") << true << true << false << false;
    }
    void failing()
    {
        QFETCH(bool, online);
        QFETCH(bool, passedBefore);
        QFETCH(bool, reports);
        QFETCH(bool, waits);
        ExamShape shape;
        shape.wait = 30;
        shape.online = online;
        shape.passed = passedBefore;
        WExam *exam = makeExam(shape);
        QSignalSpy finished(panel.get(), &MExam::Finished);
        panel->Show(exam);
        panel->show();
        // The requester answers at once, so the count of requests is final when this returns.
        emit panel->StartButton()->Clicked();
        // A passed exam is taken again without asking the service.
        QCOMPARE(requests, online && !passedBefore ? 1 : 0);
        // Two wrong answers and one left out give 0 %, below the mark of 50 in every row.
        answer({2, -1, 1});
        QCOMPARE(finished.size(), reports ? 1 : 0);
        // A failed retake does not take away an earlier pass.
        QCOMPARE(exam->passed, passedBefore);
        // The wait starts for online and offline exams alike; only an earlier pass prevents it.
        QCOMPARE(storedTime(), waits ? T0 : qint64(-1));
        QCOMPARE(panel->RetakeLabel()->isVisible(), waits);
        QCOMPARE(panel->StartButton()->isVisible(), !waits);
    }

    // A timed exam shows its countdown and grades itself after showing 00:00:00;
    // an untimed one has no countdown.
    void countdown()
    {
        ExamShape shape;
        shape.minutes = 1;
        shape.mark = 100;
        WExam *exam = makeExam(shape);
        panel->Show(exam);
        panel->show();
        emit panel->StartButton()->Clicked();
        QVERIFY(panel->Timer()->isVisible());
        QCOMPARE(panel->Timer()->text(), QString("00:01:00"));
        // The countdown sits in the bottom left corner, measured from the panel's height: 600 - 48
        // puts it at y 552.
        QCOMPARE(panel->Timer()->pos(), QPoint(18, panel->height() - 48));
        QVERIFY(panel->CountdownTimer()->isActive());
        // One right answer is given and two questions stay open, so the result after the time is
        // up must be 1 of 3.
        panel->Questions()[0]->group->button(0)->click();
        // A tick shows the time left and then takes a second off. The first one therefore shows
        // 00:01:00 again, the 60th shows 00:00:01, and it takes a 61st to reach zero and end the
        // exam.
        for (int tick = 0; tick < 60; ++tick)
            panel->CountdownTick();
        QCOMPARE(panel->Timer()->text(), QString("00:00:01"));
        QVERIFY(exam->running);
        panel->CountdownTick();   // shows 00:00:00 and ends the exam
        QVERIFY(!exam->running);
        QVERIFY(!panel->CountdownTimer()->isActive());
        QVERIFY(panel->Timer()->isHidden());
        QVERIFY(panel->TimeOverLabel()->isVisible());
        QVERIFY(panel->ResultLabel()->isVisible());
        QVERIFY(panel->ResultLabel()->text().contains("1 از 3"));

        // The countdown is hidden by now, but it still has to follow the panel's height, so that
        // it is in place for the next timed exam.
        panel->resize(700, 500);
        QCOMPARE(panel->Timer()->pos(), QPoint(18, 500 - 48));

        ExamShape untimed;
        untimed.online = false;
        std::unique_ptr<WExam> other(new WExam(examEntry(untimed), 2, nullptr, nullptr, nullptr, false, nullptr));
        other->id = QByteArray::fromHex("0f0f0f0f0f0f0f0f0f0f0f0f");
        // The same panel goes from a timed exam to an untimed one, so this also shows that no
        // countdown is carried over.
        panel->Show(other.get());
        emit panel->StartButton()->Clicked();
        QVERIFY(other->running);
        QVERIFY(panel->Timer()->isHidden());
        QVERIFY(!panel->CountdownTimer()->isActive());
    }

    // Showing the same exam again only clears the choices.
    void reopeningClearsChoices()
    {
        WExam *exam = makeExam(ExamShape());
        panel->Show(exam);
        emit panel->StartButton()->Clicked();
        WQuestion *first = panel->Questions()[0];
        first->group->button(2)->click();
        QCOMPARE(first->Chosen(), 2);
        panel->Show(exam);
        // Compares pointers: the question widgets must be the same objects, since a rebuild would
        // also clear the choices and hide the difference.
        QCOMPARE(panel->Questions()[0], first);   // not rebuilt
        QCOMPARE(first->Chosen(), -1);
        // An exclusive button group does not let its checked button simply be unchecked, so
        // clearing has to get round that. Two clicks in a row show that choosing one option still
        // releases the other.
        first->group->button(1)->click();
        first->group->button(3)->click();
        QCOMPARE(first->Chosen(), 3);   // still exclusive
    }

    // The shuffle places every option in a cell of its own, never loses one,
    // and over many seeds uses every cell.
    void shuffle_data()
    {
        QTest::addColumn<int>("options");
        QTest::newRow("two options") << 2;
        QTest::newRow("four options") << 4;
    }
    void shuffle()
    {
        QFETCH(int, options);
        QJsonArray opts;
        for (int k = 0; k < options; ++k)
            opts.append(QString("option %1").arg(k));
        const QJsonObject q{{"_id", questionHex(1)}, {"desc", "Which?"}, {"opts", opts}};
        std::set<int> cellsOfFirst;
        // The seeds are fixed, so every run gives the same layouts and a failing seed can be tried
        // again by itself.
        for (quint32 seed = 1; seed <= 300; ++seed) {
            QRandomGenerator random(seed);
            WQuestion question(1, q, QDir(), nullptr, &random);
            QGridLayout *grid = question.Grid();
            // Comparing the count with the options catches an option placed twice as well as one
            // left out.
            QCOMPARE(grid->count(), options);
            std::set<int> cells;
            for (int k = 0; k < options; ++k) {
                QAbstractButton *button = question.group->button(k);
                QVERIFY2(button, qPrintable(QString("seed %1 lost option %2").arg(seed).arg(k)));
                // The grid holds the widget around each button, not the button itself, so the
                // parent is looked up.
                const int index = grid->indexOf(button->parentWidget());
                int row, column, rowSpan, columnSpan;
                grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
                QVERIFY(row >= 0 && row < 2 && column >= 0 && column < 2);
                // The four cells of the 2 by 2 grid are numbered 0 to 3: row 1, column 0 is 2. Two
                // options in one cell would give the same number, and the set would end up smaller
                // than the number of options.
                cells.insert(row * 2 + column);
                if (k == 0)
                    cellsOfFirst.insert(row * 2 + column);
            }
            QCOMPARE(int(cells.size()), options);
        }
        // Two options must also reach all four cells, so a shuffle that fills only the first cells
        // fails in that row.
        QCOMPARE(int(cellsOfFirst.size()), 4);
    }
};

KV_TEST_MAIN(TestExam)
#include "tst_exam.moc"
