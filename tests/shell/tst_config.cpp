// Loading and writing settings: defaults, conversions and clamps.
#include "shell/Config.h"
#include "shell/ConfigRows.h"
#include "support/TestEnv.h"


// Writes raw rows with ConfigRows, loads them into a new Config and compares its members. A local
// object is used in each test, so no member value is carried from one to the next.
class TestConfig : public QObject
{
    Q_OBJECT

    void store(const QString &key, const QByteArray &val)
    {
        QVERIFY(ConfigRows::set(key, val));
    }

private slots:
    // Each data row gets an empty database, so an earlier row's key cannot influence the load.
    void init()
    {
        TestEnv::dropDatabase();
        QVERIFY(TestEnv::openDatabase());
    }

    void emptyTableGivesDefaults()
    {
        Config c;
        c.load();
        QCOMPARE(c.vgpu, false);
        QCOMPARE(c.vlow, false);
        QCOMPARE(c.ppause, false);
        QCOMPARE(c.pcont, true);
        QCOMPARE(c.pratea, false);
        QCOMPARE(c.prate, 5);
        QCOMPARE(c.pgain, 50);
        QCOMPARE(c.vquality, 1);
        QCOMPARE(c.pcache, 2);
        QCOMPARE(c.dlfrom, -1);
        QCOMPARE(c.dltill, 0);
        QCOMPARE(c.arate, 0);
        QCOMPARE(c.adevice, QString("Default Output Device"));
        QCOMPARE(c.asample, QString("Auto"));
        QCOMPARE(c.vapi, QString("Auto"));
        // The language has no default. It stays empty until one is stored.
        QVERIFY(c.plang.isEmpty());
    }

    void conversionsAndClamps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("val");
        QTest::addColumn<int>("expected");
        // Quality is held between 1 and 3: 0 is raised to 1 and 7 lowered to 3. The text "x"
        // converts to 0 and so also ends at 1.
        QTest::newRow("quality 0") << "vquality" << QByteArray("0") << 1;
        QTest::newRow("quality 1") << "vquality" << QByteArray("1") << 1;
        QTest::newRow("quality 2") << "vquality" << QByteArray("2") << 2;
        QTest::newRow("quality 7") << "vquality" << QByteArray("7") << 3;
        QTest::newRow("quality text") << "vquality" << QByteArray("x") << 1;
        // The cache is held between 1 and 100.
        QTest::newRow("cache 0") << "pcache" << QByteArray("0") << 1;
        QTest::newRow("cache 500") << "pcache" << QByteArray("500") << 100;
        QTest::newRow("cache 37") << "pcache" << QByteArray("37") << 37;
        // A stored text that is no number gives 0, not the default of 5. The default applies only
        // when the key is absent.
        QTest::newRow("rate abc") << "prate" << QByteArray("abc") << 0;
        QTest::newRow("rate -3 not clamped") << "prate" << QByteArray("-3") << -3;
        // An empty row still counts as stored, so the result is 0 and not the default 50.
        QTest::newRow("gain empty") << "pgain" << QByteArray("") << 0;
        QTest::newRow("dlfrom -1") << "dlfrom" << QByteArray("-1") << -1;
    }
    void conversionsAndClamps()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, val);
        QFETCH(int, expected);
        store(key, val);
        Config c;
        c.load();
        // Any key not named here falls through to dlfrom, so a data row for another key needs its
        // own branch.
        const int actual = key == "vquality" ? c.vquality
                           : key == "pcache" ? c.pcache
                           : key == "prate"  ? c.prate
                           : key == "pgain"  ? c.pgain
                                             : c.dlfrom;
        QCOMPARE(actual, expected);
    }

    void flagsAndTexts()
    {
        store("pcont", "0");
        // Any number other than 0 switches a flag on.
        store("vgpu", "2");
        store("ppause", "no");   // not a number: 0, false
        store("plang", QString("Farsi").toUtf8());
        store("adevice", QString("Spëaker").toUtf8());
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // end. The value must come back unconverted.
        store("precs", QByteArray("\x00\x01\xff", 3));
        Config c;
        c.load();
        QCOMPARE(c.pcont, false);
        QCOMPARE(c.vgpu, true);
        QCOMPARE(c.ppause, false);
        QCOMPARE(c.plang, QString("Farsi"));
        QCOMPARE(c.adevice, QString("Spëaker"));
        QCOMPARE(c.precs, QByteArray("\x00\x01\xff", 3));
    }

    void unknownKeysChangeNothing()
    {
        store("nonsense", "3");
        Config c;
        c.load();
        QCOMPARE(c.vquality, 1);
        QCOMPARE(c.prate, 5);
    }

    void setWritesTextAndSurvivesReload()
    {
        Config c;
        c.load();
        QVERIFY(c.setInt("prate", 9));
        QVERIFY(c.set("plang", QString("Kurdi").toUtf8()));
        // setInt() stores decimal text, the form that load() converts back.
        QCOMPARE(ConfigRows::all().value("prate"), QByteArray("9"));
        // A second object proves that the values come from the table and not from the members of
        // the first.
        Config again;
        again.load();
        QCOMPARE(again.prate, 9);
        QCOMPARE(again.plang, QString("Kurdi"));
    }
};

KV_TEST_MAIN(TestConfig)
#include "tst_config.moc"
