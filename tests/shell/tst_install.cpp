// Installation: what `cmake --install` lays out for a desktop (program and its
// engine module, launcher, package MIME type, icons, AppStream data, font
// licences), and that the desktop tools accept the launcher and the AppStream
// data.
#include "controller/EngineLoader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Runs a program to its end; its output and exit code.
struct Run {
    // Stays -1 when the program cannot start, so a check for 0 catches that as well.
    int code = -1;
    QString output;
};
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    // Error output is merged in, so a failed check can print all the program said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    // A tool that is not installed ends here, with its name and the start error as the output.
    if (!p.waitForStarted(10000)) {
        r.output = program + ": " + p.errorString();
        return r;
    }
    p.waitForFinished(120000);
    r.output = QString::fromUtf8(p.readAll());
    // An exit code means something only after a normal exit; a crash is reported as -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// A file that cannot be opened reads as empty text, which then fails the caller's content checks.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// All slots look at one installation in a temporary folder. initTestCase() fills it and the others
// only read it, so they can run in any order after that. The folder is removed together with the
// test object.
class TestInstall : public QObject
{
    Q_OBJECT
    QTemporaryDir m_prefix;

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // Installs from the existing build tree without building it. If this fails, Qt Test runs
        // none of the other slots.
        const Run r = run(KV_CMAKE_COMMAND, {"--install", KV_BINARY_DIR, "--prefix", m_prefix.path()});
        QVERIFY2(r.code == 0, qPrintable(r.output));
    }

    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "bin/kestrova";
        QTest::newRow("engine module") << "lib/kestrova/kestrova-engine.so";
        QTest::newRow("launcher") << "share/applications/org.kestrova.Kestrova.desktop";
        QTest::newRow("MIME type") << "share/mime/packages/org.kestrova.Kestrova.xml";
        QTest::newRow("AppStream") << "share/metainfo/org.kestrova.Kestrova.metainfo.xml";
        QTest::newRow("icon svg") << "share/icons/hicolor/scalable/apps/org.kestrova.Kestrova.svg";
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            // arg() replaces both %1 marks at once, so 48 gives the folder 48x48.
            const QString path = QString("share/icons/hicolor/%1x%1/apps/org.kestrova.Kestrova.png").arg(size);
            QTest::newRow(qPrintable(QString("icon %1").arg(size))) << path;
        }
        QTest::newRow("OFL licence") << "share/doc/kestrova/LICENSE-OFL.txt";
        QTest::newRow("Apache licence") << "share/doc/kestrova/LICENSE-Apache.txt";
        QTest::newRow("copyright") << "share/doc/kestrova/copyright";
    }
    void installedFiles()
    {
        QFETCH(QString, path);
        const QFileInfo info(m_prefix.filePath(path));
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(path + " is missing or empty"));
        if (path.startsWith("bin/"))
            QVERIFY(info.isExecutable());
    }

    // The installed program finds its module where it is installed, and loads
    // the codec, format and filter libraries only through it (they were most
    // of the start).
    void engineModule()
    {
        bool found = false;
        // One existing candidate is enough. The places are asked for the installed bin folder, not
        // for the folder of this test.
        for (const QString &place : EngineLoader::places(m_prefix.filePath("bin")))
            found = found || QFileInfo(place).isFile();
        QVERIFY2(found, "the program does not look where its module is installed");

        // Takes the name between the brackets of each NEEDED line that readelf prints, version
        // suffix included.
        const QRegularExpression needed("\\(NEEDED\\)\\s+Shared library: \\[(\\S+)\\]");
        // Lists only the libraries a file names itself, not those that its libraries load in turn.
        // Joined into one string, they can be searched by name without the version.
        auto neededOf = [&needed](const QString &path) {
            const Run r = run("readelf", {"-d", path});
            QStringList names;
            for (auto it = needed.globalMatch(r.output); it.hasNext();)
                names << it.next().captured(1);
            return names.join(' ');
        };
        const QString program = neededOf(m_prefix.filePath("bin/kestrova"));
        const QString module = neededOf(m_prefix.filePath("lib/kestrova/kestrova-engine.so"));
        // This check must come before the loop below: if readelf failed, the list would be empty
        // and every "does not contain" check would pass.
        QVERIFY2(program.contains("libQt5Widgets") && program.contains("libavutil"), qPrintable(program));
        for (const char *library : {"libavcodec", "libavformat", "libavfilter", "libswresample", "libQt5Multimedia"})
            QVERIFY2(!program.contains(library), qPrintable(program));
        // The libraries must have moved to the module, not merely vanished from the program.
        QVERIFY2(module.contains("libavcodec") && module.contains("libavformat"), qPrintable(module));
    }

    // Each PNG icon is the size its folder names.
    void iconSizes()
    {
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const QImage image(m_prefix.filePath(
                QString("share/icons/hicolor/%1x%1/apps/org.kestrova.Kestrova.png").arg(size)));
            // A missing or unreadable picture gives a null image of size 0 x 0, so it fails here
            // too.
            QCOMPARE(image.size(), QSize(size, size));
        }
    }

    // The launcher opens package files and names an installed icon; the MIME
    // type gives packages their pattern.
    void launcherOpensPackages()
    {
        // A desktop file has the INI layout of groups and keys, so QSettings can read it.
        QSettings desktop(m_prefix.filePath("share/applications/org.kestrova.Kestrova.desktop"),
                          QSettings::IniFormat);
        desktop.beginGroup("Desktop Entry");
        QCOMPARE(desktop.value("Exec").toString(), QString("kestrova %f"));
        // MimeType may list several types, hence contains() and not equality.
        QVERIFY(desktop.value("MimeType").toString().contains("application/x-kestrova-package"));
        QCOMPARE(desktop.value("Icon").toString(), QString("org.kestrova.Kestrova"));
        const QString mime = readText(m_prefix.filePath("share/mime/packages/org.kestrova.Kestrova.xml"));
        // The type must be spelled as in the launcher: the pattern leads from a file to the type,
        // and the type leads to the program.
        QVERIFY(mime.contains("type=\"application/x-kestrova-package\""));
        QVERIFY(mime.contains("<glob pattern=\"*.kvpkg\"/>"));
    }

    // The release in the AppStream data is the program's own version.
    void metainfoVersion()
    {
        const QString xml = readText(m_prefix.filePath("share/metainfo/org.kestrova.Kestrova.metainfo.xml"));
        // match() stops at the first release element, so the current version has to be the first
        // one listed.
        const auto m = QRegularExpression("<release version=\"([^\"]+)\"").match(xml);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), QString(KV_VERSION));
        QVERIFY(xml.contains("<launchable type=\"desktop-id\">org.kestrova.Kestrova.desktop</launchable>"));
    }

    // The desktop's own checkers accept both files.
    void validators_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop-file-validate")
            << "desktop-file-validate"
            << QStringList{m_prefix.filePath("share/applications/org.kestrova.Kestrova.desktop")};
        // With --no-net the result does not depend on a network connection.
        QTest::newRow("appstreamcli")
            << "appstreamcli"
            << QStringList{"validate", "--no-net",
                           m_prefix.filePath("share/metainfo/org.kestrova.Kestrova.metainfo.xml")};
    }
    void validators()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        // A checker that is not installed fails the row as well, since its code stays -1.
        const Run r = run(program, args);
        QVERIFY2(r.code == 0, qPrintable(program + " said:\n" + r.output));
    }
};

// No display is needed: QImage reads the icons without a GUI application.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
