// The playback session: the watch log and its report, the resume position,
// reopening, the exam gate, the speed warning, keep-awake, the pause on focus
// loss, "Redownload", passed exams and the download manager's hooks. The
// engine's signals are played by the test where the rule is the session's own;
// keep-awake and the focus pause play real files (they need the audio device).

#include "content/WExam.h"
#include "content/WMedia.h"
#include "content/WSide.h"
#include "content/WText.h"
#include "controller/Session.h"
#include "controller/Win.h"
#include "lessons/MError.h"
#include "media/Decoder.h"
#include "media/Overlay.h"
#include "platform/KeepAwake.h"
#include "player/MLoad.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "shell/Config.h"
#include "shell/ConfigRows.h"
#include "shell/Hosts.h"
#include "shell/MetaRows.h"
#include "shell/PackageRows.h"
#include "shell/UploadRows.h"
#include "shell/WDialog.h"
#include "shell/WSlider.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
// The record of one list item. "size" holds the bytes of the normal file and then of the
// low-complexity one, where 0 means that there is no such file.
QJsonObject entry(const char *type, const char *id, qint64 size = 0, qint64 lowSize = 0)
{
    return QJsonObject{{"type", type}, {"stat", 1}, {"_id", id}, {"name", QString("Item ") + id},
                       {"time", 60000}, {"size", QJsonArray{size, lowSize}}, {"cdn", QJsonArray{1, 1}}};
}

// Turns the 24 hex digits of an id into the 12 bytes used as key in the database and in the
// reports.
QByteArray raw(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The expected payload for stretches given in units of 5 seconds, without the item's id, which the
// tests put in front themselves. It is built by the session's own encoder, so the tests compare
// which stretches were reported and not how their bytes are laid out.
QByteArray entries(const QList<QPair<int, int>> &log)
{
    Session::WatchLog out;
    for (const auto &e : log)
        out.append({quint16(e.first), quint16(e.second)});
    return Session::watchPayload(QByteArray(), out);
}

QList<QByteArray> uploads()
{
    QList<QByteArray> bodies;
    for (const UploadRow &row : UploadRows::all())
        bodies.append(row.body);
    return bodies;
}

// -1 stands for "nothing stored", which has to be told apart from a stored position of 0.
int resume(const QByteArray &id)
{
    return int(MetaRows::resumePosition(id, -1));
}

// Ids as hex text, the form used in the records and in the names of the media files. raw() gives
// the bytes wherever the database or a report is compared.
const char *MEDIA = "5f0000000000000000000001";
const char *OTHER = "5f0000000000000000000002";
const char *EXAM = "5f0000000000000000000003";
const char *GATED = "5f0000000000000000000004";
const char *TEXT = "5f0000000000000000000005";
const char *AUDIO = "5f0000000000000000000006";
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

    Win *win = nullptr;
    QDir folder;
    // The rows are members because the window keeps plain pointers to them beyond the end of a
    // test function. video and audio stay empty until placeRealMedia() has made the files.
    std::unique_ptr<WMedia> media, other, video, audio;
    std::unique_ptr<WExam> exam;
    // Declared after exam and so destroyed before it: gated is given a plain pointer to the exam
    // as its gate.
    std::unique_ptr<WText> text, gated;

    Session *session() const { return win->findChild<Session *>(); }
    KeepAwake *keepAwake() const { return win->findChild<KeepAwake *>(); }
    Decoder *engine() const { return static_cast<Decoder *>(win->decoder()); }

    // As after Decoder::Open of the row: the session holds it as its item.
    void hold(WMedia *row)
    {
        win->currentItem = row;
        win->currentMedia = row;
        // The -1 announces that the seconds which follow belong to the new item. Seconds reported
        // before it are ignored, so play() without this signal would log nothing.
        emit engine()->Playing(-1);
    }

    // "a-b" reports the seconds a to b; "as" marks a after a seek; tokens in order.
    void play(const QString &script)
    {
        // "300s-350" splits into "300s" and "350": second 300 is reported with the seek mark, and
        // 301 to 350 follow as ordinary seconds. A token without a dash is a single second, since
        // its first and last end are then the same.
        for (const QString &token : script.split(' ', Qt::SkipEmptyParts)) {
            const QStringList ends = token.split('-');
            const bool seek = ends.first().endsWith('s');
            const int first = QString(ends.first()).remove('s').toInt();
            const int last = ends.last().toInt();
            for (int s = first; s <= last; ++s)
                emit engine()->Playing(s, seek && s == first);
        }
    }

    // Counts visible dialogs only, so one that was closed but not yet deleted does not spoil the
    // count.
    QList<WDialog *> openDialogs() const
    {
        QList<WDialog *> open;
        for (WDialog *d : win->findChildren<WDialog *>())
            if (d->isVisible())
                open.append(d);
        return open;
    }

    // Deletes the hidden dialogs too and does so at once, without waiting for the event loop, so
    // that the next count starts at zero.
    void closeDialogs()
    {
        for (WDialog *d : win->findChildren<WDialog *>())
            delete d;
    }

    static void clearTables()
    {
        UploadRows::clear();
        MetaRows::clear();
    }

    // A failed check in here leaves just this helper. The test is marked as failed, but the
    // calling function goes on. The file is closed, and so written out, when f goes out of scope.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        // Nothing listens here: reports stay stored and fetches fail quietly.
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");
        folder = QDir(TestEnv::root() + "/course");
        QVERIFY(folder.mkpath("."));
        win = new Win();
        QVERIFY(session());
        QCOMPARE(engine()->Prepare(folder.path(), "/l/c/k", Overlay::FromRecord(QJsonObject())), 0);
        // Made before the gated lesson, which takes the pointer to it below.
        exam.reset(new WExam(QJsonObject{{"type", "exm"}, {"_id", EXAM}, {"name", "Entry check"},
                                         {"exam", QJsonObject{{"preq", 1}, {"mark", 50}}}},
                             3, nullptr, nullptr, nullptr, false, nullptr));
        media.reset(new WMedia(entry("vid", MEDIA), 1, nullptr, nullptr, nullptr, folder, nullptr));
        // The one shared row with sizes for both variants: 5000 bytes for the normal file and 3000
        // for the low one.
        other.reset(new WMedia(entry("vid", OTHER, 5000, 3000), 2, nullptr, nullptr, nullptr, folder, nullptr));
        gated.reset(new WText(QJsonObject{{"type", "txt"}, {"_id", GATED}, {"name", "Behind the check"}},
                              4, exam.get(), nullptr, nullptr, folder, nullptr));
        text.reset(new WText(QJsonObject{{"type", "txt"}, {"_id", TEXT}, {"name", "Lesson"}}, 5, nullptr,
                             nullptr, nullptr, folder, nullptr));
    }

    // The window goes first, while the rows it may still point to are alive; these are freed later
    // with the test object.
    void cleanupTestCase()
    {
        win->stopSession(true, true);
        delete win;
    }

    void cleanup()
    {
        // Comes first because stopping a playing item calls the hooks, and hooks set by a test
        // refer to its local variables, which are gone by now.
        session()->setDownloads(Session::Downloads());
        win->stopSession(false, false);
        // A stop clears the current item but keeps the current media row, so this one has to be
        // reset by hand.
        win->currentMedia = nullptr;
        closeDialogs();
        // Comes last, since the stop above may itself have stored a report and a resume position.
        clearTables();
    }

    // Seconds turn into units of 5: 40 / 5 = 8, and 300 to 350 gives 60 to 70. A stretch has to be
    // longer than 5 seconds to count, so 0-5 gives nothing, while 0-6 gives 0 to 1 because 6 / 5 =
    // 1.2 is rounded to 1.
    void watchLog_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("0 to 100 in one stretch") << "0-100" << entries({{0, 20}});
        QTest::newRow("seek from 40 to 300, stop at 350") << "0-40 300s-350" << entries({{0, 8}, {60, 70}});
        QTest::newRow("exactly 5 seconds: nothing") << "0-5" << QByteArray();
        QTest::newRow("6 seconds") << "0-6" << entries({{0, 1}});
        // 12 / 5 = 2.4 becomes 2, and 53 / 5 = 10.6 becomes 11, so the ends are rounded to the
        // nearest unit and not cut off.
        QTest::newRow("rounded to the nearest unit") << "0-12 40s-53" << entries({{0, 2}, {8, 11}});
        QTest::newRow("short stretch before a seek is dropped") << "0-3 50s-60" << entries({{10, 12}});
        QTest::newRow("seek back") << "0-30 10s-20" << entries({{0, 6}, {2, 4}});
        QTest::newRow("short stretch after a seek is dropped") << "0-30 100s-104" << entries({{0, 6}});
    }
    void watchLog()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, expected);
        hold(media.get());
        play(script);
        // The number after the last dash: 350 for "0-40 300s-350". This is where playback stood
        // when it was stopped.
        const int last = script.section('-', -1).toInt();
        QCOMPARE(win->position, last);
        win->stopSession(false, false);

        const QList<QByteArray> bodies = uploads();
        // A log without a long enough stretch must not produce an empty report: no upload row may
        // exist at all.
        if (expected.isEmpty()) {
            QVERIFY(bodies.isEmpty());
        } else {
            QCOMPARE(bodies.size(), 1);
            // kind byte 110, format byte 1, lid and cid (none open here), the payload
            QCOMPARE(quint8(bodies[0].at(0)), quint8(110));
            // Skips the kind and the format byte. With no package or course open the two ids in
            // between are empty, so the item's id follows directly.
            QCOMPARE(bodies[0].mid(2), raw(MEDIA) + expected);
        }
        // The position is stored even when the stretch was too short to be reported: for "0-5"
        // there is no report, but the item resumes at 5.
        QCOMPARE(resume(raw(MEDIA)), last);
        QCOMPARE(win->position, 0);
        QCOMPARE(win->stretchStart, 0);
        QVERIFY(win->watchLog.isEmpty());
        QVERIFY(!win->currentItem);
        QCOMPARE(win->currentMedia, media.get());   // still known to "Retry" and "Redownload"
    }

    // Every 30 played seconds the resume position and the report so far are
    // stored (a crash then loses at most that); the stop replaces the stored
    // report by the final one, so one stretch is reported once.
    void checkpointWhilePlaying_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("draft");    // the stored report before the stop
        QTest::addColumn<int>("draftResume");     // -1: none stored yet
        QTest::addColumn<QByteArray>("final");
        // Second 0 counts as well, so the 30th second is 29 and the 60th is 59. The second
        // checkpoint stores position 59 and the stretch up to 59 / 5 = 11.8, rounded to 12. The
        // stop at 70 then makes it 14.
        QTest::newRow("two intervals") << "0-70" << entries({{0, 12}}) << 59 << entries({{0, 14}});
        QTest::newRow("less than one interval") << "0-20" << QByteArray() << -1 << entries({{0, 4}});
        // The count runs on across the seek: seconds 0 to 3 make 4, and 50 to 75 make 26 more, so
        // the checkpoint falls on 75, which is unit 15. The stop at 90 gives unit 18.
        QTest::newRow("running stretch after a seek") << "0-3 50s-90" << entries({{10, 15}}) << 75
                                                      << entries({{10, 18}});
    }
    // Looks at the stored rows twice: while the item is still playing, to see what a checkpoint
    // left, and again after the stop.
    void checkpointWhilePlaying()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, draft);
        QFETCH(int, draftResume);
        QFETCH(QByteArray, final);
        hold(media.get());
        play(script);
        // As a crash here would leave them for the next start:
        QCOMPARE(resume(raw(MEDIA)), draftResume);
        if (draft.isEmpty()) {
            QVERIFY(uploads().isEmpty());
        } else {
            QCOMPARE(uploads().size(), 1);
            QCOMPARE(quint8(uploads()[0].at(0)), quint8(110));
            QCOMPARE(uploads()[0].mid(2), raw(MEDIA) + draft);
        }
        win->stopSession(false, false);   // sent, and kept while nobody answers
        // Still a single row after the stop. A second one would mean that the same stretch is
        // reported twice.
        QCOMPARE(uploads().size(), 1);
        QCOMPARE(uploads()[0].mid(2), raw(MEDIA) + final);
        QCOMPARE(resume(raw(MEDIA)), script.section('-', -1).toInt());
    }

    void reopeningTheSameRowDoesNothing()
    {
        hold(media.get());
        // 0 to 20 are 21 seconds, fewer than the 30 of a checkpoint, so a stored row found below
        // can only come from openItem().
        play("0-20");   // within one checkpoint interval
        win->openItem(media.get());
        QCOMPARE(win->currentItem, media.get());
        QCOMPARE(win->position, 20);
        QVERIFY(uploads().isEmpty());
        QCOMPARE(resume(raw(MEDIA)), -1);

        // Another row stores the previous item's position and report first.
        win->openItem(text.get());
        QCOMPARE(win->currentItem, text.get());
        QCOMPARE(resume(raw(MEDIA)), 20);
        QCOMPARE(uploads().size(), 1);
        // 20 seconds are 4 units: the report holds everything played so far, as the reopening in
        // between did not cut the stretch.
        QCOMPARE(uploads().first().mid(2), raw(MEDIA) + entries({{0, 4}}));
    }

    void lateSecondsCountForNothing()
    {
        hold(media.get());
        play("0-50");
        win->stopSession(false, false);
        // Removes what the stop has just stored, so that the rows found at the end belong to the
        // second item alone.
        clearTables();
        emit engine()->Playing(51);   // queued before the stop took effect
        QCOMPARE(win->position, 0);

        // The row is made current by hand and not with hold(), because hold() would send the -1 at
        // once. Here a late second has to come in between.
        win->currentItem = other.get();   // opened; its earlier seconds arrive late
        win->currentMedia = other.get();
        emit engine()->Playing(52);
        emit engine()->Playing(-1);
        play("200s-210");   // resumed at 200
        win->stopSession(false, false);
        QCOMPARE(uploads().size(), 1);
        // The report starts at 200 / 5 = 40. Had second 52 been counted, there would be a trace of
        // it before this stretch.
        QCOMPARE(uploads().first().mid(2), raw(OTHER) + entries({{40, 42}}));
        QCOMPARE(resume(raw(OTHER)), 210);
    }

    // No second was played, so the session's position is still 0. Closing the item after the error
    // must not store that over the 500 where the user had stopped earlier.
    void errorBeforeTheFirstSecondKeepsTheResumePosition()
    {
        QVERIFY(MetaRows::setResumePosition(raw(MEDIA), 500));
        hold(media.get());
        emit engine()->Error(602, -2, QString());
        QVERIFY(!win->currentItem);
        QCOMPARE(resume(raw(MEDIA)), 500);
        QVERIFY(win->playerArea()->Error()->isVisible());
        QVERIFY(win->playerArea()->Error()->RetryButton()->isVisible());
        QVERIFY(win->sidePanel()->isVisible());
    }

    // The engine's signals queued for an item already left: once the user went
    // on to a lesson, and while the next item's open has not begun yet.
    void signalsOfALeftItemChangeNothing_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("nextIsMedia");
        // Every signal is tried with both kinds of next item. They differ because a lesson is open
        // at once, while a media item's own signals are still to come.
        for (const char *signal : {"error", "loading", "downloading"}) {
            QTest::addRow("%s after going on to a lesson", signal) << QString(signal) << false;
            QTest::addRow("%s before the next item's open began", signal) << QString(signal) << true;
        }
    }
    void signalsOfALeftItemChangeNothing()
    {
        QFETCH(QString, signal);
        QFETCH(bool, nextIsMedia);
        MError *error = win->playerArea()->Error();
        MLoad *load = win->playerArea()->Load();
        WSlider *slider = win->playerArea()->Foot()->Slider();
        hold(media.get());
        play("0-10");
        // The cast gives both branches one common type, which the conditional operator needs.
        WContent *next = nextIsMedia ? static_cast<WContent *>(other.get()) : text.get();
        win->openItem(next);   // a media item's open is only queued: its start comes later
        QCOMPARE(win->currentItem, next);
        // Read after openItem(), since opening the next item may change the loading view itself.
        // From here on the late signal alone could alter it.
        const bool loadingBefore = load->Finished();
        slider->setRange(0, 100);
        // 50 differs from the 100 that the late signal carries, so a signal let through would move
        // the value.
        slider->SetDownloaded(50);
        const double downloadedBefore = slider->Downloaded();
        if (signal == "error")
            emit engine()->Error(602, -2, "old");
        else if (signal == "loading")
            emit engine()->Loading(0.5, "Error 7 while downloading from dl1");
        else
            emit engine()->Downloading(100);
        QCOMPARE(win->currentItem, next);
        QVERIFY(!error->isVisible());
        QCOMPARE(load->Finished(), loadingBefore);
        QVERIFY(load->Message()->text().isEmpty());
        QCOMPARE(slider->Downloaded(), downloadedBefore);
        win->stopSession(false, false);
        // The real open ends after the stop; its own signals are left behind.
        QTRY_COMPARE(engine()->PendingOpens(), 0);
        // Delivers what the real open has queued. As the item was stopped before, even an error
        // from it must not be shown.
        QCoreApplication::processEvents();
        QVERIFY(!error->isVisible());
    }

    // A row behind an exam that is not passed does not become the current item. The session
    // remembers the exam instead, and the button of the error view leads to it.
    void gateShowsErrorFiveAndGoesToTheExam()
    {
        MError *error = win->playerArea()->Error();
        win->openItem(gated.get());
        QVERIFY(!win->currentItem);
        QCOMPARE(win->currentExam, exam.get());
        QVERIFY(error->isVisible());
        QVERIFY(error->ExamButton()->isVisible());
        // Compared through the translation, so the test does not depend on the language in use.
        QCOMPARE(error->Message()->text(), QCoreApplication::translate("MError", "App Exam."));

        emit error->GoToExam();
        QCOMPARE(win->currentItem, exam.get());
        QCOMPARE(win->currentExam, exam.get());
        QVERIFY(!error->isVisible());

        // Passing the exam is all it takes: the same row now opens without an error.
        exam->passed = true;
        win->openItem(gated.get());
        QCOMPARE(win->currentItem, gated.get());
        QCOMPARE(win->currentExam, exam.get());   // the gate stays known
        // The exam is shared by all tests and cleanup() does not reset this flag.
        exam->passed = false;
    }

    void runningExamRefusesAnotherItem()
    {
        win->openItem(exam.get());
        exam->running = true;
        win->openItem(text.get());
        // Cleared before the comparisons, so that a failed one does not leave a running exam
        // behind for the tests that follow.
        exam->running = false;
        QCOMPARE(win->currentItem, exam.get());
        QCOMPARE(openDialogs().size(), 1);   // "Exam Active."
    }

    // The slider's steps are tenths above 0.5x: 4 gives 0.9x, 5 gives 1.0x, 6 gives 1.1x and 15
    // gives 2.0x. The warning belongs to speeds above 1.0x and ends for good once it has been
    // acknowledged.
    void speedWarningUntilUnderstood()
    {
        CONFIG->pratea = false;
        WRate *rate = win->playerArea()->Foot()->Rate();
        rate->SetValue(4, false);
        QCOMPARE(rate->Label()->text(), QString("0.9x"));
        QVERIFY(openDialogs().isEmpty());

        rate->SetValue(6, false);
        QCOMPARE(rate->Label()->text(), QString("1.1x"));
        QCOMPARE(engine()->Rate(), 1.1);
        QCOMPARE(CONFIG->prate, 6);
        QCOMPARE(openDialogs().size(), 1);
        bool message = false;
        for (QLabel *l : openDialogs().first()->findChildren<QLabel *>())
            message = message || l->text().contains(QCoreApplication::translate("Win", "Rate Computation."));
        QVERIFY(message);
        rate->SetValue(7, false);
        QCOMPARE(openDialogs().size(), 2);   // again at every change above 1.0x

        QPushButton *understand = nullptr;
        for (QPushButton *b : openDialogs().first()->findChildren<QPushButton *>())
            if (b->text() == "Understand")
                understand = b;
        // Stops the test here if no dialog offers the button, before the pointer is used.
        QVERIFY(understand);
        understand->click();
        QVERIFY(CONFIG->pratea);
        // The click writes the choice to the database as well, so it outlasts a restart.
        QCOMPARE(ConfigRows::all().value("pratea"), QByteArray("1"));

        closeDialogs();
        // Even the highest speed tried here brings no warning any more.
        rate->SetValue(15, false);
        QCOMPARE(rate->Label()->text(), QString("2.0x"));
        QVERIFY(openDialogs().isEmpty());
        // Back to 1.0x, because the window and its engine are used by the tests that follow.
        rate->SetValue(5, false);
    }

    // The rows of a real video and a real audio file in the course folder.
    // Members: the engine hands the rows back in queued signals.
    void placeRealMedia()
    {
        KV_MEDIA(videoFile, MediaFixtures::Mp4, 4);
        KV_MEDIA(audioFile, MediaFixtures::Mp3, 4);
        for (const auto &[id, path] : {qMakePair(MEDIA, videoFile), qMakePair(AUDIO, audioFile)}) {
            // QFile::copy() does not overwrite, and an earlier test may have left a file of this
            // name.
            QFile::remove(folder.filePath(QString(id) + ".lumo"));
            QVERIFY(QFile::copy(path, folder.filePath(QString(id) + ".lumo")));
        }
        // The record states the size the file really has. The files go by id and ".lumo", whatever
        // format is inside.
        video.reset(new WMedia(entry("vid", MEDIA, QFileInfo(videoFile).size()), 1, nullptr, nullptr, nullptr,
                               folder, nullptr));
        audio.reset(new WMedia(entry("aud", AUDIO, QFileInfo(audioFile).size()), 2, nullptr, nullptr, nullptr,
                               folder, nullptr));
    }

    // Playing video keeps the display on, while playing audio and pausing do not. Along the way
    // the test records how the session pauses and resumes the downloads.
    void keepAwakeStates()
    {
        placeRealMedia();
        // A failed check inside the helper returns from the helper alone, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed())
            return;
        QList<QPair<bool, QByteArray>> paused;
        Session::Downloads hooks;
        hooks.setPaused = [&](bool on, const QByteArray &id) { paused.append({on, id}); };
        session()->setDownloads(hooks);

        win->openItem(this->video.get());
        QTRY_VERIFY(win->playing);
        QCOMPARE(keepAwake()->state(), KeepAwake::Display);
        QTRY_VERIFY(win->position >= 1);   // the output runs: a pause now holds
        // 0 asks for a pause and -1 switches to the other state. The return value says whether the
        // item is playing afterwards.
        QVERIFY(!win->playPause(0));
        QCOMPARE(keepAwake()->state(), KeepAwake::Idle);
        QVERIFY(win->playPause(-1));
        QCOMPARE(keepAwake()->state(), KeepAwake::Display);

        // The video is still playing at this point, so this also covers going from one item
        // straight to the next.
        win->openItem(this->audio.get());
        QTRY_VERIFY(win->playing);
        QCOMPARE(keepAwake()->state(), KeepAwake::Idle);
        win->stopSession(false, false);
        QVERIFY(!win->playing);
        QCOMPARE(keepAwake()->state(), KeepAwake::Idle);

        using P = QPair<bool, QByteArray>;
        // Each item pauses the downloads under its own id when it starts and releases them with an
        // empty id when it ends. Pausing and resuming the video in between left no entry: the
        // downloads wait as long as the item is open.
        QCOMPARE(paused, (QList<P>{P(true, raw(MEDIA)), P(false, QByteArray()), P(true, raw(AUDIO)),
                                   P(false, QByteArray())}));
        session()->setDownloads(Session::Downloads());
        win->currentMedia = nullptr;
    }

    // With the setting on, the window pauses a playing video when it loses
    // the focus and plays it again when it gets it back; with it off the
    // playback goes on.
    void pauseOnFocusLoss_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void pauseOnFocusLoss()
    {
        QFETCH(bool, setting);
        placeRealMedia();
        if (QTest::currentTestFailed())
            return;
        // Set up before the item is opened, so that no second of this playback is missed.
        QSignalSpy seconds(engine(), &Decoder::Playing);
        win->openItem(video.get());
        QTRY_VERIFY(win->playing);
        // The output runs (second 1 of this playback came): a pause now holds.
        QTRY_VERIFY(std::any_of(seconds.cbegin(), seconds.cend(),
                                [](const QList<QVariant> &s) { return s.at(0).toInt() >= 1; }));
        CONFIG->ppause = setting;
        QEvent deactivate(QEvent::WindowDeactivate);
        // The event is sent straight to the window, so the test does not depend on the desktop
        // really moving the focus.
        QApplication::sendEvent(win, &deactivate);
        // The states are put into variables and compared later, after the setting has been
        // restored, because a failed comparison leaves the function at once.
        const bool playingAway = win->playing;
        const KeepAwake::State awayState = keepAwake()->state();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(win, &activate);
        const bool playingBack = win->playing;
        CONFIG->ppause = false;
        QCOMPARE(playingAway, !setting);
        QCOMPARE(awayState, setting ? KeepAwake::Idle : KeepAwake::Display);
        QVERIFY(playingBack);
        QCOMPARE(keepAwake()->state(), KeepAwake::Display);
        // Asks the engine itself: the window's playing flag alone would not show that sound and
        // picture had really started again.
        QCOMPARE(engine()->SetPlaying(-1), false);   // it really played: a toggle pauses it
        win->stopSession(false, false);
        win->currentMedia = nullptr;
    }

    // "Redownload" works on the current media row, deletes its normal and its low-complexity file
    // and opens the row again, which may start a new file at the same place.
    void redownloadDeletesBothVariants()
    {
        const QString normal = folder.filePath(QString(OTHER) + ".lumo");
        const QString low = folder.filePath(QString(OTHER) + "L.lumo");
        writeFile(QString(OTHER) + ".lumo", "old normal bytes");
        writeFile(QString(OTHER) + "L.lumo", "old low bytes");
        WMedia *row = other.get();
        win->currentMedia = row;   // as after an error of this item
        emit win->playerArea()->Error()->Redownload();

        QVERIFY(!QFile::exists(low));
        QFile again(normal);   // the reopened item may have started its file anew
        // A missing, empty or unreadable file is as good as one with new content; the test fails
        // only if the old bytes are still there. The order matters, since the file has to be
        // opened before readAll() can return anything.
        QVERIFY(!again.exists() || again.size() == 0 || !again.open(QIODevice::ReadOnly)
                || !again.readAll().startsWith("old"));
        QCOMPARE(win->currentItem, row);
        QCOMPARE(win->currentMedia, row);
        win->stopSession(false, false);
        win->currentMedia = nullptr;
    }

    // The engine would open and write the item's file: a link in its place
    // (pointing anywhere) is refused with the file error, and never opened.
    void linkedMediaFileIsNotOpened()
    {
        // An earlier test's reopen may still be queued in the engine: a click
        // while more than one open waits is not taken.
        QTRY_COMPARE(engine()->PendingOpens(), 0);
        const QString target = TestEnv::root() + "/precious.txt";
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("precious");
        precious.close();
        const QString link = folder.filePath(QString(MEDIA) + ".lumo");
        QFile::remove(link);   // an earlier opening may have started the file
        QVERIFY(QFile::link(target, link));
        win->openItem(media.get());
        const bool handedToEngine = win->currentMedia == media.get();
        MError *error = win->playerArea()->Error();
        const bool shown = error->isVisible();
        const QString message = error->Message()->text();
        QFile::remove(link);
        QVERIFY(!handedToEngine);
        QVERIFY(shown);
        QCOMPARE(message, QCoreApplication::translate("MError", "File Open %1.").arg(ELOOP));
        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("precious"));
    }

    // Neither file exists for this id. The goal, no file left, is already reached, so the user
    // gets no message.
    void deletingMissingFilesIsNoError()
    {
        WMedia row(entry("vid", "5f00000000000000000000ff"), 9, nullptr, nullptr, nullptr, folder, nullptr);
        win->deleteMediaFiles(&row);
        QVERIFY(openDialogs().isEmpty());
    }

    void undeletableFileIsReported()
    {
        const QString id = "5f00000000000000000000fe";
        WMedia row(entry("vid", id.toLatin1().constData()), 9, nullptr, nullptr, nullptr, folder, nullptr);
        writeFile(id + ".lumo", "bytes");
        QVERIFY(folder.mkpath(id + "L.lumo"));   // a folder in the file's place cannot be removed as a file
        win->deleteMediaFiles(&row);
        // The failure on one file must not keep the other from being deleted.
        QVERIFY(!QFile::exists(folder.filePath(id + ".lumo")));   // the other variant still goes
        QCOMPARE(openDialogs().size(), 1);
        // The message has to name the folder, so that the user can find the file and remove it by
        // hand.
        bool named = false;
        for (QLabel *l : openDialogs().first()->findChildren<QLabel *>())
            named = named || l->text().contains(folder.path());
        QVERIFY(named);
        QVERIFY(folder.rmdir(id + "L.lumo"));
    }

    // A passed exam's id is appended to the "exams" list of the user record, and the list is
    // created where there is none. A failed exam leaves the record as it was.
    void examFinishedRecordsPassedExams_data()
    {
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QJsonArray>("exams");
        QTest::newRow("passed, array created") << true << QJsonObject{{"overlay", 1}} << QJsonArray{EXAM};
        QTest::newRow("passed, appended") << true << QJsonObject{{"exams", QJsonArray{"aa"}}}
                                          << QJsonArray{"aa", EXAM};
        QTest::newRow("failed: only the report") << false << QJsonObject{{"exams", QJsonArray{"aa"}}}
                                                 << QJsonArray{"aa"};
    }
    void examFinishedRecordsPassedExams()
    {
        QFETCH(bool, passed);
        QFETCH(QJsonObject, user);
        QFETCH(QJsonArray, exams);
        const QByteArray lid = raw("5a0000000000000000000001");
        // The package row has to exist beforehand, as its user record is what gets rewritten.
        QVERIFY(PackageRows::addImported(lid, QJsonDocument(user).toJson(QJsonDocument::Compact), "{}"));
        win->lid = lid;
        // The window works on its own copy of the record, so it starts out equal to the stored
        // one. Both are checked below, because they have to stay in step.
        win->packageUser = user;
        exam->passed = passed;
        win->examFinished(exam.get(), "exam report");
        // The exam and the window are shared, so both are put back before the checks, which may
        // return early.
        exam->passed = false;
        win->lid.clear();

        QCOMPARE(uploads().size(), 1);
        // 111 is the kind byte of an exam report, as 110 is that of a watch report.
        QCOMPARE(quint8(uploads().first().at(0)), quint8(111));
        QVERIFY(uploads().first().endsWith("exam report"));
        QCOMPARE(win->packageUser.value("exams").toArray(), exams);
        const QJsonObject stored = QJsonDocument::fromJson(PackageRows::user(lid)).object();
        QCOMPARE(stored.value("exams").toArray(), exams);
        // The other keys of the record have to survive the rewrite. Where the row has no
        // "overlay", both sides are undefined and so equal.
        if (passed)
            QCOMPARE(stored.value("overlay"), user.value("overlay"));
    }

    // The low variant is chosen when the setting asks for it and its size is above 0. With the
    // setting on and a low size of 0 the entry falls back to variant 0 with 5000 bytes.
    void addToDownloadList_data()
    {
        QTest::addColumn<bool>("vlow");
        QTest::addColumn<qint64>("lowSize");
        QTest::addColumn<int>("variant");
        QTest::addColumn<qint64>("size");
        QTest::newRow("normal file") << false << qint64(3000) << 0 << qint64(5000);
        QTest::newRow("low-complexity file") << true << qint64(3000) << 1 << qint64(3000);
        QTest::newRow("low wanted, none there") << true << qint64(0) << 0 << qint64(5000);
    }
    // Puts one row on the download list through a hook that records the entry, and checks that
    // variant and size belong to the same file.
    void addToDownloadList()
    {
        QFETCH(bool, vlow);
        QFETCH(qint64, lowSize);
        QFETCH(int, variant);
        QFETCH(qint64, size);
        WMedia row(entry("vid", OTHER, 5000, lowSize), 2, nullptr, nullptr, nullptr, folder, nullptr);
        QList<Session::DownloadEntry> added;
        Session::Downloads hooks;
        hooks.addEntry = [&](const Session::DownloadEntry &e) { added.append(e); };
        session()->setDownloads(hooks);
        CONFIG->vlow = vlow;
        win->lid = "L";
        win->cid = "C";
        session()->addToDownloadList(&row);
        CONFIG->vlow = false;
        // The hook refers to the local list, so it is taken out before the function can end. The
        // last call below also needs the session without hooks.
        session()->setDownloads(Session::Downloads());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].lid, QByteArray("L"));
        QCOMPARE(added[0].cid, QByteArray("C"));
        // The entry carries the id as 12 bytes, while its name still contains the hex text.
        QCOMPARE(added[0].id, raw(OTHER));
        QCOMPARE(added[0].variant, variant);
        QCOMPARE(added[0].size, size);
        QCOMPARE(added[0].name, QString("Item ") + OTHER);
        session()->addToDownloadList(&row);   // no download manager: nothing happens
        QCOMPARE(added.size(), 1);
    }
};

KV_TEST_MAIN(TestSession)
#include "tst_session.moc"
