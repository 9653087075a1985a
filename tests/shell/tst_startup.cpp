// Start-up: the first-run language dialog, translations and the direction flag,
// hosts.ini, and the whole program's behaviour on an unusable database.
#include "shell/Config.h"
#include "shell/Hosts.h"
#include "shell/Startup.h"
#include "shell/Theme.h"
#include "shell/WDialog.h"
#include "support/TestEnv.h"

#include "DevServer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QTranslator>

namespace {
// Answers the modal language dialog once it is up: clicks "Select" or presses Escape.
void answerLanguageDialog(bool escape, QString *preselected)
{
    // The zero timer fires once an event loop runs, so the helper is called before the blocking
    // call that opens the dialog. The lambda copies the pointer, so the string it points to must
    // outlive the dialog.
    QTimer::singleShot(0, [=] {
        QWidget *w = QApplication::activeModalWidget();
        // The timer can fire before the dialog is up; the helper then arms itself again for the
        // next pass of the event loop.
        if (!w) {
            answerLanguageDialog(escape, preselected);
            return;
        }
        // The selection is read before the dialog is answered. With no list or no current row the
        // result is a null string, which makes the caller's comparison fail instead of crashing
        // here.
        auto *list = w->findChild<QListWidget *>();
        *preselected = list && list->currentItem() ? list->currentItem()->text() : QString();
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->findChild<QPushButton *>()->click();
    });
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void languagePreselection_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        // English and Arabic match by name. The program's own names are Farsi and Kurdi, so the
        // system's Persian and Kurdish find no entry and fall back to English.
        QTest::newRow("English") << "English" << "English";
        QTest::newRow("Arabic") << "Arabic" << "Arabic";
        QTest::newRow("Persian matches nothing") << "Persian" << "English";
        QTest::newRow("Kurdish matches nothing") << "Kurdish" << "English";
    }
    void languagePreselection()
    {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QString preselected;
        // Armed first, because chooseLanguage does not return until the dialog is answered. The
        // helper leaves the selection alone, so the returned language must equal the preselected
        // one.
        answerLanguageDialog(false, &preselected);
        QCOMPARE(Startup::chooseLanguage(system), expected);
        QCOMPARE(preselected, expected);
    }

    void escapeKeepsThePreselection()
    {
        QString preselected;
        answerLanguageDialog(true, &preselected);
        // Arabic is used because English is also the fallback: a result of English would show that
        // Escape had dropped the preselection.
        QCOMPARE(Startup::chooseLanguage("Arabic"), QString("Arabic"));
    }

    void translationAndDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<bool>("translated");
        QTest::newRow("English") << "English" << true << true;
        QTest::newRow("Farsi") << "Farsi" << false << true;
        QTest::newRow("Kurdi") << "Kurdi" << false << true;
        // Without the key, translate gives back "direction", which is not "ltr", so the flag is
        // false although the other texts are translated. German expects false in both columns.
        QTest::newRow("Arabic has no direction entry") << "Arabic" << false << true;
        QTest::newRow("unknown language") << "German" << false << false;
    }
    void translationAndDirection()
    {
        QFETCH(QString, language);
        QFETCH(bool, ltr);
        QFETCH(bool, translated);
        Config config;
        // CONFIG points at an object on this function's stack, so it is set back to null before
        // the function ends.
        CONFIG = &config;
        config.plang = language;
        Startup::installTranslation();
        QCOMPARE(config.ltr, ltr);
        // translate returns the source text when no translator knows it, so a differing text
        // proves that a catalogue was loaded. This holds for English too, whose text is not the
        // same as the key.
        const QString text = QApplication::translate("QObject", "DbErr.");
        QCOMPARE(text != "DbErr.", translated);
        // Translators stay installed between rows. If the one from the Arabic row were left, the
        // German row would still find a translation and fail.
        for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
            QApplication::removeTranslator(t);
            delete t;
        }
        CONFIG = nullptr;
    }

    void hostsFile()
    {
        const QString dir = TestEnv::root() + "/hosts";
        QDir().mkpath(dir);
        // The defaults are recorded before the file exists, to be compared with the values after
        // the second load.
        Hosts::load(dir);   // no file: built-in defaults
        const QString defaultService = Hosts::service();
        const QString defaultSite = Hosts::site();
        QVERIFY(!defaultService.isEmpty());

        QFile ini(dir + "/hosts.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Three cases in one file: service has a trailing comment that must not become part of the
        // host, cdn has a space inside it, and site is left out.
        ini.write("[hosts]\nservice=localhost:8443 ; the local service\ncdn=local host\n");
        // Closing flushes the text to disk, so that load reads the whole file.
        ini.close();
        Hosts::load(dir);
        QCOMPARE(Hosts::service(), QString("localhost:8443"));
        QVERIFY(Hosts::cdn() != "local host");   // malformed: the default stays
        QCOMPARE(Hosts::site(), defaultSite);    // missing: the default
    }

    // The extra CA file is read only when it is a file of a sane size (it is
    // read whole into memory at every start).
    void hostsCaFileIsChecked_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<bool>("added");
        QTest::newRow("valid, padded past the cap") << "huge.pem" << false;
        QTest::newRow("a folder") << "certs.d" << false;
        QTest::newRow("no PEM inside") << "notes.txt" << false;
        // The accepted row comes last because nothing here takes the certificate out of the
        // default configuration again.
        QTest::newRow("valid") << "ca.crt" << true;
    }
    void hostsCaFileIsChecked()
    {
        QFETCH(QString, ca);
        QFETCH(bool, added);
        const QString dir = TestEnv::root() + "/hosts-ca";
        QString error;
        QVERIFY2(DevServer::makeCertificates(dir, &error), qPrintable(error));
        QFile cert(dir + "/ca.crt");
        QVERIFY(cert.open(QIODevice::ReadOnly));
        QFile huge(dir + "/huge.pem");
        QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Line feeds after the certificate leave the PEM valid, so the size alone can be the
        // reason to refuse it: 2 * 1024 * 1024 adds 2097152 bytes.
        huge.write(cert.readAll() + QByteArray(2 * 1024 * 1024, '\n'));
        huge.close();
        QVERIFY(QDir(dir).mkpath("certs.d"));   // a folder holding a valid certificate
        // The rows share one folder and QFile::copy does not overwrite, so the copy from the
        // previous row has to go first.
        QFile::remove(dir + "/certs.d/ca.crt");
        QVERIFY(QFile::copy(dir + "/ca.crt", dir + "/certs.d/ca.crt"));
        QFile notes(dir + "/notes.txt");
        QVERIFY(notes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // It has the look of a PEM header but holds no certificate, so a check for the dashes
        // alone would not be enough.
        notes.write("-----BEGIN NOTHING-----\nnot a certificate\n");
        notes.close();
        QFile ini(dir + "/hosts.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[tls]\nca=" + ca.toUtf8() + "\n");
        ini.close();
        // The number of CAs differs between machines and grows with earlier tests, so only the
        // change across load is checked.
        const int before = QSslConfiguration::defaultConfiguration().caCertificates().size();
        Hosts::load(dir);
        QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size() > before, added);
    }

    // The program trusts the CA file only once its window shows: load leaves
    // it for trustCa, which adds it once however often it is called.
    void hostsCaTrustedLater()
    {
        const QString dir = TestEnv::root() + "/hosts-ca-later";
        QString error;
        QVERIFY2(DevServer::makeCertificates(dir, &error), qPrintable(error));
        QFile ini(dir + "/hosts.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[tls]\nca=ca.crt\n");
        ini.close();
        auto count = [] { return QSslConfiguration::defaultConfiguration().caCertificates().size(); };
        const int before = count();
        Hosts::load(dir, Hosts::TrustLater);
        QCOMPARE(count(), before);
        // The name comes back as written in hosts.ini, not as a full path.
        QCOMPARE(Hosts::caFile(), QString("ca.crt"));
        Hosts::trustCa();
        const int trusted = count();
        QVERIFY(trusted > before);
        Hosts::trustCa();
        QCOMPARE(count(), trusted);
    }

    // The CA file adds to the system's CAs: a host whose certificate a system
    // CA signed is still trusted once the file is read. The system CA is
    // planted in a folder the TLS library searches for CAs as a chain needs
    // them: the first of those folders that does not exist, made here with
    // whatever of its parents is missing and removed after (needs root).
    void hostsCaKeepsSystemCas()
    {
        const QStringList searched = {"/usr/local/ssl/certs", "/var/ssl/certs", "/etc/openssl/certs",
                                      "/opt/openssl/certs"};
        const QString markerName = "planted-by-kestrova-test";
        auto topmostMissing = [](QString folder) {
            while (!QFileInfo::exists(QFileInfo(folder).path()))
                folder = QFileInfo(folder).path();
            return folder;
        };
        // Left with its marker by a run that did not finish.
        for (const QString &folder : searched) {
            for (QString up = folder; up != "/"; up = QFileInfo(up).path()) {
                if (QFileInfo::exists(up + "/" + markerName))
                    QVERIFY(QDir(up).removeRecursively());
            }
        }
        QString certs, planted;
        for (const QString &folder : searched) {
            if (!QFileInfo::exists(folder)) {
                certs = folder;
                planted = topmostMissing(folder);
                break;
            }
        }
        if (certs.isEmpty())
            KV_SKIP("every folder the TLS library searches for CAs exists: not this test's to change");
        if (!QFileInfo(QFileInfo(planted).path()).isWritable())
            KV_SKIP(qPrintable("needs root: a system CA is planted in " + certs));
        const QString marker = planted + "/" + markerName;
        const QString dir = TestEnv::root() + "/system-ca";
        QVERIFY(QDir().mkpath(dir));
        QByteArray output;   // of the last command
        auto openssl = [&dir, &output](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(dir);
            p.start("openssl", args);
            const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            output = p.readAllStandardOutput().trimmed();
            return ok;
        };
        const QStringList ec = {"-nodes", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
        QFile ext(dir + "/ext.cnf");
        QVERIFY(ext.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
        ext.close();
        QVERIFY(openssl(QStringList{"req", "-x509"} + ec
                        + QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj",
                                      "/CN=Kestrova Test System CA", "-addext", "basicConstraints=critical,CA:TRUE"}));
        QVERIFY(openssl(QStringList{"req"} + ec
                        + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}));
        QVERIFY(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", "server.crt", "-days", "2", "-extfile", "ext.cnf"}));
        QVERIFY(openssl({"x509", "-hash", "-noout", "-in", "ca.crt"}));
        const QByteArray hash = output;
        QVERIFY(!hash.isEmpty());
        const auto unplant = qScopeGuard([&planted] { QDir(planted).removeRecursively(); });
        QVERIFY(QDir().mkpath(certs));
        QFile(marker).open(QIODevice::WriteOnly);
        QVERIFY(QFile::copy(dir + "/ca.crt", certs + "/" + hash + ".0"));
        DevServer server;
        QString error;
        QVERIFY2(server.useCertificates(dir, &error) && server.start(0, &error), qPrintable(error));

        // the CA file names another authority
        const QString other = TestEnv::root() + "/hosts-ca-other";
        QVERIFY2(DevServer::makeCertificates(other, &error), qPrintable(error));
        QFile ini(other + "/hosts.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[tls]\nca=ca.crt\n");
        ini.close();
        Hosts::load(other);
        QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().isEmpty());

        QSslSocket socket;
        QStringList errors;
        connect(&socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
                [&errors](const QList<QSslError> &list) {
                    for (const QSslError &e : list)
                        errors << e.errorString();
                });
        socket.connectToHostEncrypted("localhost", server.port());
        QTRY_VERIFY_WITH_TIMEOUT(socket.isEncrypted() || !errors.isEmpty(), 10000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    }

    void styleSheetUsesThePalette()
    {
        const QString sheet = Theme::styleSheet();
        QVERIFY(sheet.startsWith("Win {background: #000; border: 0px}"));
        QVERIFY(sheet.contains("WSide {background: #1d0f00}"));
        QVERIFY(sheet.contains("QRadioButton::indicator::checked {background-color: #966834}"));
        QVERIFY(sheet.contains("WSegment > #head > #name {font-size: 15px; font-weight: bold}"));
        // A leftover COLOR_ name would mean that a palette entry was not filled in.
        QVERIFY(!sheet.contains("COLOR_"));
    }

    void titleMetricsHoldAbout29Characters()
    {
        Theme::buildTitleMetrics();
        QVERIFY(TITLE_METRICS);
        const int w = TITLE_METRICS->averageCharWidth();
        QVERIFY2(w >= 70 && w <= 86, qPrintable(QString::number(w)));
        // 200 characters are far more than the title holds, so the text must be cut and end in the
        // ellipsis character, U+2026.
        const QString elided = Theme::elide(QString("x").repeated(200));
        QVERIFY(elided.endsWith(QChar(0x2026)));
    }

    // An unusable database ends in the "DbErr." dialog; its one button closes it
    // and the dialog's result (0) becomes the program's exit code.
    void databaseErrorDialog()
    {
        QString message;
        QStringList buttons;
        // Capturing by reference works because showDbErr blocks until the click below, so the
        // locals are still alive when the timer fires.
        QTimer::singleShot(0, [&] {
            QWidget *w = nullptr;
            // Keeps handling events until the dialog is up; on a timeout the macro returns from
            // the lambda, not from the test.
            QTRY_VERIFY((w = QApplication::activeModalWidget()) != nullptr);
            for (QLabel *l : w->findChildren<QLabel *>())
                message += l->text();
            for (QPushButton *b : w->findChildren<QPushButton *>())
                buttons << b->text();
            w->findChild<QPushButton *>()->click();
        });
        QCOMPARE(Startup::showDbErr(), 0);
        QVERIFY(message.contains("<div>DbErr.</div>"));
        // Comparing the whole list also proves that there is no second button.
        QCOMPARE(buttons, QStringList({"Close APP"}));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included at the end of
// it.
KV_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
