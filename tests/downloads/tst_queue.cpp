// The download queue on the GUI side: the list and its notices, the unique
// entry per item and variant, pausing (during the retry wait, while an item
// plays, holding the GUI only for the file being downloaded), resuming when
// the player closes, deleting the current entry and switching downloads off.

#include "DownloadFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSemaphore>
#include <QTextDocument>
#include <atomic>
#include <thread>

namespace {
// Slow enough that a transfer of the test file is still running when the test acts.
const char *const TRICKLE = "host=dl*;path=*a1.lumo;rate=20000";
// How long a call that should wait for the worker is left waiting before the
// worker is let go; a call that does not wait has long returned by then.
constexpr int HOLD_PROBE_MS = 500;
} // namespace

class TestQueue : public QObject
{
    Q_OBJECT
    DownloadFixture f;

    // Waits until item A is being fetched and some of it is held.
    void waitForTransferOfA()
    {
        WDownload *a = f.screen->entries().first();
        QTRY_VERIFY_WITH_TIMEOUT(a->percentage->text() != "" && a->percentage->text() != "0%",
                                 DownloadFixture::WAIT_MS);
        QVERIFY(!f.idle());
    }

private slots:
    void initTestCase() { QVERIFY(f.startServer()); }
    void init()
    {
        QVERIFY(f.reset());
        f.build();
    }
    void cleanup() { f.screen.reset(); }

    void oneEntryPerItemAndVariant()
    {
        SDownloads *s = f.screen.get();
        QVERIFY(s->emptyNotice->isVisibleTo(s));
        QVERIFY(f.add(DownloadFixture::MID_A, 0));
        QVERIFY(!s->emptyNotice->isVisibleTo(s));
        QVERIFY(!f.add(DownloadFixture::MID_A, 0));
        QCOMPARE(s->entries().size(), 1);
        QCOMPARE(f.storedEntries(), 1);
        QVERIFY(f.add(DownloadFixture::MID_A, 1));
        QCOMPARE(s->entries().size(), 2);
        // A restart lists the stored entries in the order they were added.
        f.build();
        s = f.screen.get();
        QCOMPARE(s->entries().size(), 2);
        QVERIFY(!s->emptyNotice->isVisibleTo(s));
        QCOMPARE(s->entries().at(0)->low, 0);
        QCOMPARE(s->entries().at(1)->low, 1);
        // Both variants download, each into its own file.
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(s->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QVERIFY(s->emptyNotice->isVisibleTo(s));
        for (int low : {0, 1})
            QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A, low)),
                     DownloadFixture::source(DownloadFixture::MID_A, low));
        QCOMPARE(f.storedEntries(), 0);
    }

    // Names come from course documents: shown as plain text, elided to the
    // row's width, the full name in the tool tip.
    void rowName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << "Lecture 1" << false;
        QTest::newRow("long") << QString("Lecture ").repeated(20) << true;
        QTest::newRow("markup") << "<b>Lecture</b>" << false;
    }
    void rowName()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        QVERIFY(f.screen->addEntry(DownloadFixture::raw(DownloadFixture::LID), DownloadFixture::raw(DownloadFixture::CID),
                                   DownloadFixture::raw(DownloadFixture::MID_A), 0, 10, name));
        WDownload *row = f.screen->entries().first();
        QCOMPARE(row->nameLabel->textFormat(), Qt::PlainText);
        QCOMPARE(row->nameLabel->text().endsWith(QChar(0x2026)), elided);
        QVERIFY(row->nameLabel->fontMetrics().horizontalAdvance(row->nameLabel->text()) <= WDownload::NAME_WIDTH);
        QTextDocument tip;
        tip.setHtml(row->nameLabel->toolTip());
        QCOMPARE(Qt::mightBeRichText(row->nameLabel->toolTip()) ? tip.toPlainText() : row->nameLabel->toolTip(), name);
    }

    // Pausing during the 15 s retry wait ends it at once; the entry is interrupted.
    void pauseDuringRetryWait()
    {
        f.screen->worker->retryPauseMs = SDownloader::RETRY_PAUSE_MS;
        QVERIFY(f.fault("host=dl*;status=200"));   // answers that bring nothing: retried after the pause
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->worker->waiting, DownloadFixture::WAIT_MS);
        QElapsedTimer t;
        t.start();
        f.screen->setPaused(true, DownloadFixture::raw(DownloadFixture::MID_A));   // waits for the worker
        QVERIFY(f.idle());
        QVERIFY2(t.elapsed() < SDownloader::RETRY_PAUSE_MS / 3, "the retry wait did not end with the pause");
        WDownload *a = f.screen->entries().first();
        QTRY_COMPARE(a->error, -1);
        QVERIFY(!a->errorIcon);
        QCOMPARE(f.cdnRequests().size(), 1);
    }

    // Opening the item being downloaded holds the GUI until the worker let go
    // of its file; opening another item does not wait.
    void holdOnlyForTheSameFile_data()
    {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<bool>("holds");
        QTest::newRow("same item") << DownloadFixture::raw(DownloadFixture::MID_A) << true;
        QTest::newRow("other item") << DownloadFixture::raw(DownloadFixture::MID_B) << false;
    }
    void holdOnlyForTheSameFile()
    {
        QFETCH(QByteArray, opened);
        QFETCH(bool, holds);
        QVERIFY(f.fault(TRICKLE));
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        waitForTransferOfA();
        // The worker is kept from handling the stop until another thread lets
        // it go: at once when setPaused returned, else after HOLD_PROBE_MS. A
        // call that does not wait returns long before; one that waits can
        // only return after the release, however slow the machine.
        QSemaphore gate, returned;
        std::atomic<bool> released{false};
        QMetaObject::invokeMethod(f.screen->worker, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        std::thread opener([&] {
            returned.tryAcquire(1, holds ? HOLD_PROBE_MS : DownloadFixture::WAIT_MS);
            released = true;
            gate.release();
        });
        f.screen->setPaused(true, opened);
        const bool returnedAfterRelease = released;
        const bool idleOnReturn = f.idle();
        returned.release();
        opener.join();
        QCOMPARE(returnedAfterRelease, holds);
        QCOMPARE(idleOnReturn, holds);
        QTRY_VERIFY(f.idle());
        QTRY_COMPARE(f.screen->entries().first()->error, -1);
    }

    // Closing the player resumes downloading even after the user paused.
    void closingThePlayerResumes()
    {
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        f.screen->setPaused(true, QByteArray());                              // the pause button
        f.screen->setPaused(true, DownloadFixture::raw(DownloadFixture::MID_B));   // an item opens
        QTRY_VERIFY(f.idle());
        QVERIFY(f.screen->paused());
        f.screen->setPaused(false, QByteArray());                             // the item closes
        QVERIFY(!f.screen->paused());
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)),
                 DownloadFixture::source(DownloadFixture::MID_A));
    }

    // Deleting the entry being downloaded aborts it; the next starts after its report.
    void deletingTheCurrentEntry()
    {
        QVERIFY(f.fault(TRICKLE));
        QVERIFY(f.add(DownloadFixture::MID_A));
        QVERIFY(f.add(DownloadFixture::MID_B));
        f.open();
        waitForTransferOfA();
        WDownload *a = f.screen->entries().first();
        a->deleteButton->click();
        QCOMPARE(f.screen->entries().size(), 1);
        QCOMPARE(f.storedEntries(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(f.screen->entries().isEmpty(), DownloadFixture::WAIT_MS);
        QCOMPARE(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_B)),
                 DownloadFixture::source(DownloadFixture::MID_B));
        QVERIFY(DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A)).size()
                < DownloadFixture::FILE_SIZE);
        QCOMPARE(f.cdnRequests().size(), 2);
    }

    // On screen: the notices keep their text off the panel's edges, and the
    // percentages of a paused, a failed and a busy row stand in one column.
    void noticesAndColumns()
    {
        SDownloads *s = f.screen.get();
        s->resize(350, 560);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        for (QLabel *n : {s->emptyNotice, s->offNotice}) {
            QVERIFY(n->isVisible());
            const QRect text = n->contentsRect();
            QVERIFY2(text.left() >= 15 && n->width() - 1 - text.right() >= 15,
                     qPrintable(QString("text %1..%2 in %3").arg(text.left()).arg(text.right()).arg(n->width())));
        }
        QVERIFY(f.fault(TRICKLE));
        QVERIFY(f.fault("host=dl*;path=*b2.lumo;status=404"));
        QVERIFY(f.add(DownloadFixture::MID_B));
        QVERIFY(f.add(DownloadFixture::MID_A));
        QVERIFY(f.add(DownloadFixture::MID_A, 1));
        f.open();
        WDownload *b = s->entries().at(0), *a = s->entries().at(1), *low = s->entries().at(2);
        QTRY_COMPARE_WITH_TIMEOUT(b->error, 404, DownloadFixture::WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(a->percentage->text() != "" && a->percentage->text() != "0%",
                                 DownloadFixture::WAIT_MS);
        QTRY_COMPARE(a->percentage->geometry().right(), b->percentage->geometry().right());
        s->setPaused(true, QByteArray());
        QTRY_VERIFY(f.idle());
        QTRY_VERIFY(!a->spinner->isVisible());
        QTRY_COMPARE(a->percentage->geometry().right(), b->percentage->geometry().right());
        QVERIFY(low->percentage->text().isEmpty());   // waiting: nothing shown yet
    }

    // Switching downloads off aborts the transfer; its entry is interrupted, not failed.
    void switchingOffInterrupts()
    {
        QVERIFY(f.fault(TRICKLE));
        QVERIFY(f.add(DownloadFixture::MID_A));
        f.open();
        waitForTransferOfA();
        f.screen->setSchedule(-1, 0);
        QTRY_VERIFY(f.idle());
        WDownload *a = f.screen->entries().first();
        QTRY_COMPARE(a->error, -1);
        QVERIFY(!a->errorIcon);
        QVERIFY(!a->spinner->isVisibleTo(a));
        QVERIFY(!f.screen->resetButton->isVisibleTo(f.screen.get()));
        const QByteArray held = DownloadFixture::read(DownloadFixture::filePath(DownloadFixture::MID_A));
        QCOMPARE(held, DownloadFixture::source(DownloadFixture::MID_A).left(held.size()));
    }
};

KV_TEST_MAIN(TestQueue)
#include "tst_queue.moc"
