// The error panel: message, buttons, help link and icon for every row of the
// message table.
#include "support/TestEnv.h"

#include "lessons/MError.h"
#include "shell/Hosts.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

// Feeds error codes to a fresh MError panel and checks what becomes visible. The table passes a
// code, a number and a text to showCode and compares the panel's widgets with the row, while the
// other tests cover code 0, the help address across several calls and the button signals. The
// tests share only the installed translator and the host names. initTestCase sets both first,
// because the expected texts and addresses depend on them.
class TestMError : public QObject
{
    Q_OBJECT
private:
    // A member rather than a local, because installTranslator takes no ownership and the
    // translator has to outlive the tests.
    QTranslator translator;

    // isHidden reports whether the button itself was hidden, whatever the state of its parents.
    // The names come in the fixed order redownload, retry, exam, so table rows must list them that
    // way; with no button showing the result is an empty string.
    static QString visibleButtons(const MError &panel)
    {
        QStringList names;
        for (QPushButton *b : {panel.RedownloadButton(), panel.RetryButton(), panel.ExamButton()})
            if (!b->isHidden())
                names << b->text();
        return names.join(',');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(translator.load(":/qm/English"));
        QCoreApplication::installTranslator(&translator);
        Hosts::set("api.test", "cdn.test", "app.site.test");
    }

    void showCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("help");   // help button text; empty: no help button
        QTest::addColumn<QString>("url");

        // Addresses are compared as plain strings, so the ../ in the rows for codes 1 and 550 must
        // come back from HelpUrl unresolved.
        const QString site = "https://app.site.test/player/help/";
        QTest::newRow("1 new version") << 1 << 0 << "" << "A new version of the app is available." << true
                                       << "" << "Download New Version" << site + "../#p1";
        // The number lands in two places: 99 appears in the message and again in the anchor,
        // errors#net99.
        QTest::newRow("3 network") << 3 << 99 << ""
                                   << "Network error 99 occurred while connecting to the server." << true << ""
                                   << "Network Error Help" << site + "errors#net99";
        QTest::newRow("5 exam") << 5 << 0 << ""
                                << "You have not passed the prerequisite test for this part." << true
                                << "Go to Exam" << "" << "";
        // The text holds a %2 of its own, which must come out untouched. Running QString::arg over
        // the message after this text was inserted would replace it.
        QTest::newRow("14 space") << 14 << 250 << "/home %2"
                                  << "Free up at least 250 MB of space on drive /home %2." << true << "Retry"
                                  << "Error Help" << site + "errors#fspace";
        QTest::newRow("550 unsupported")
            << 550 << 0 << ""
            << "This version of the app is no longer supported, please download and instal the new version."
            << true << "" << "Download New Version" << site + "../#p1";
        QTest::newRow("580 unknown file")
            << 580 << 0 << "" << "This file is not uploaded or removed from the server by the publisher." << false
            << "" << "" << "";
        // The minus sign is not doubled: code 601 with number -22 reads 601-22, just as 700 with 0
        // reads 700-0 in the next row.
        QTest::newRow("601 playback") << 601 << -22 << "" << "Error 601-22 occured while playing the file." << true
                                      << "Redownload,Retry" << "" << "";
        QTest::newRow("700 empty text") << 700 << 0 << "" << "Error 700-0 occured while playing the file."
                                        << true << "Redownload,Retry" << "" << "";
        // For a code without a message of its own the text is shown alone and the number 7 is
        // dropped; the next row shows the fallback when the text is empty.
        QTest::newRow("42 with text") << 42 << 7 << "Disk on fire" << "Disk on fire" << false << "" << ""
                                      << "";
        QTest::newRow("42 without text") << 42 << 0 << "" << "Unknown error 42-0 occured." << false << "" << ""
                                         << "";
    }

    void showCode()
    {
        QFETCH(int, code);
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, footer);
        QFETCH(QString, buttons);
        QFETCH(QString, help);
        QFETCH(QString, url);

        MError panel;
        // Checked before the call, so that the second check proves showCode itself brought the
        // panel up.
        QVERIFY(panel.isHidden());
        panel.showCode(code, number, text);
        QVERIFY(!panel.isHidden());
        QCOMPARE(panel.Message()->text(), message);
        QCOMPARE(!panel.Footer()->isHidden(), footer);
        QCOMPARE(visibleButtons(panel), buttons);
        QCOMPARE(!panel.HelpButton()->isHidden(), !help.isEmpty());
        if (!help.isEmpty()) {
            QCOMPARE(panel.HelpButton()->text(), help);
            QCOMPARE(panel.HelpUrl().toString(), url);
        }
        // Only code 1 is a notice with the warning icon.
        const QString iconFile = code == 1 ? ":/img/errory.svg" : ":/img/error.svg";
        QCOMPARE(panel.Warning(), code == 1);
        // QPixmap has no comparison operator, so both sides are turned into images and compared by
        // their pixels.
        QCOMPARE(panel.Icon()->pixmap(Qt::ReturnByValue).toImage(), QIcon(iconFile).pixmap(80, 80).toImage());
    }

    // Code 0 means no error. On a new panel its number and text must leave no trace in the
    // message, and on a panel already showing an error it must hide it again.
    void codeZeroHides()
    {
        MError panel;
        panel.showCode(0, 5, "ignored");
        QVERIFY(panel.isHidden());
        QVERIFY(panel.Message()->text().isEmpty());

        panel.showCode(3, 7, "");
        panel.showCode(0, 0, "");
        QVERIFY(panel.isHidden());
    }

    // HelpUrl changes only when a code brings its own anchor: net7 survives code 580 and gives way
    // to fopen with code 11.
    void helpAnchorKeptUntilReplaced()
    {
        MError panel;
        panel.showCode(3, 7, "");
        panel.showCode(580, 0, "");   // no help: the button hides, the anchor stays
        QVERIFY(panel.HelpButton()->isHidden());
        QVERIFY(panel.HelpUrl().toString().endsWith("errors#net7"));
        panel.showCode(11, 2, "");
        QCOMPARE(panel.Message()->text(), QString("Error 2 occured while openning the file."));
        QVERIFY(panel.HelpUrl().toString().endsWith("errors#fopen"));
    }

    // click() works on a hidden button as long as it is enabled, so no code has to be shown first.
    // The counts are read after all three clicks; a button that also emitted another's signal
    // would raise that count to 2.
    void buttonsSignal()
    {
        MError panel;
        QSignalSpy retry(&panel, &MError::Retry);
        QSignalSpy redownload(&panel, &MError::Redownload);
        QSignalSpy exam(&panel, &MError::GoToExam);
        panel.RetryButton()->click();
        panel.RedownloadButton()->click();
        panel.ExamButton()->click();
        QCOMPARE(retry.count(), 1);
        QCOMPARE(redownload.count(), 1);
        QCOMPARE(exam.count(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
KV_TEST_MAIN(TestMError)
#include "tst_merror.moc"
