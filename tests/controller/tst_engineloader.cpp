// The engine's module: a missing or broken module gives no engine and a reason
// (never a crash), and a window whose module cannot be loaded says so when a
// media item opens while lessons still open. The program's own module is
// loaded by the benchmarks and the package check; where it is installed is
// checked by shell_install.

#include "content/WMedia.h"
#include "content/WSide.h"
#include "content/WText.h"
#include "controller/EngineLoader.h"
#include "controller/Win.h"
#include "lessons/MError.h"
#include "lessons/MText.h"
#include "player/WMain.h"
#include "settings/SSettings.h"
#include "shell/Hosts.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

class TestEngineLoader : public QObject
{
    Q_OBJECT

    // A file named as the module in a fresh folder, with the bytes of source
    // (nothing: no file at all).
    static QString plant(const QString &name, const QString &source)
    {
        const QString dir = TestEnv::root() + "/" + name;
        QDir().mkpath(dir);
        const QString path = dir + "/" + EngineLoader::MODULE_NAME;
        QFile::remove(path);
        if (source == "text") {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\nexit 0\n");
        } else if (!source.isEmpty()) {
            QFile::copy(source, path);
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        Hosts::set("127.0.0.1:9", "127.0.0.1:9", "127.0.0.1:9");   // nothing listens
    }

    void brokenModule_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        // A shared library of the system without the engine's entry point.
        const QString plainLibrary = QLibraryInfo::location(QLibraryInfo::LibrariesPath) + "/libz.so.1";
        QTest::newRow("missing") << "" << "not found";
        QTest::newRow("not a library") << "text" << EngineLoader::MODULE_NAME;
        QTest::newRow("no entry point") << plainLibrary << Engine::FACTORY;
    }
    void brokenModule()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        if (source.startsWith('/'))
            QVERIFY2(QFile::exists(source), qPrintable(source));
        const QString path = plant(QTest::currentDataTag(), source);
        EngineLoader loader;
        QSignalSpy loaded(&loader, &EngineLoader::Loaded);
        loader.startFrom({path});
        QVERIFY(loaded.wait());
        QVERIFY(loader.finished());
        QCOMPARE(loader.create(), nullptr);
        QVERIFY2(loader.error().contains(reason), qPrintable(loader.error()));
    }

    // Asked for at once (an item opened while the module still loads), the
    // engine is waited for, with the same outcome.
    void createWaitsForTheLoad()
    {
        EngineLoader loader;
        loader.startFrom({plant("waited", "text")});
        QCOMPARE(loader.create(), nullptr);
        QVERIFY(loader.finished());
        QVERIFY(!loader.error().isEmpty());
    }

    void windowWithoutEngine()
    {
        EngineLoader::setPlaces({plant("window", "")});
        QDir folder(TestEnv::root() + "/course");
        QVERIFY(folder.mkpath("."));
        auto win = std::make_unique<Win>();
        EngineLoader *loader = win->findChild<EngineLoader *>();
        QVERIFY(loader);
        QTRY_VERIFY(loader->finished());
        QCOMPARE(win->decoder(), nullptr);
        QVERIFY(win->sidePanel()->settings->outputDevices().isEmpty());   // the default entry alone

        const QJsonObject video{{"type", "vid"}, {"stat", 1}, {"_id", "5f0000000000000000000001"},
                                {"name", "Video"}, {"time", 60000}, {"size", QJsonArray{1000, 0}},
                                {"cdn", QJsonArray{1, 1}}};
        WMedia media(video, 1, nullptr, nullptr, nullptr, folder, nullptr);
        WText text(QJsonObject{{"type", "txt"}, {"_id", "5f0000000000000000000002"}, {"name", "Lesson"}}, 2,
                   nullptr, nullptr, nullptr, folder, nullptr);
        MError *error = win->playerArea()->Error();
        win->openItem(&media);
        QVERIFY(error->isVisible());
        QCOMPARE(error->Message()->text(), Win::tr("Engine Missing."));
        QVERIFY(!error->RedownloadButton()->isVisible());   // the files are not at fault
        QVERIFY(!win->playing);
        QCOMPARE(win->playPause(1), false);

        win->openItem(&text);
        QCOMPARE(win->currentItem, &text);
        QVERIFY(!error->isVisible());
        QVERIFY(win->playerArea()->Text()->isVisible());
        win->stopSession(false, true);
        EngineLoader::setPlaces({});
    }
};

KV_TEST_MAIN(TestEngineLoader)
#include "tst_engineloader.moc"
