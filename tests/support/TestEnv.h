#pragma once
// Test start-up: every test process gets its own throwaway data, config and
// documents folders (never the user's), the built-in resources, the fonts and
// the style sheet, and a fresh database when asked.

#include <QString>
#include <QtTest>

class TestEnv
{
public:
    // Points XDG_DATA_HOME, XDG_CONFIG_HOME (with a documents folder) and
    // XDG_CACHE_HOME at a fresh temporary folder. Call before QApplication.
    static void isolate();
    // Root of the throwaway folders.
    static QString root();
    // The throwaway documents folder.
    static QString documents();
    // Resources, fonts, palette and style sheet as at start-up (after QApplication).
    static void prepareApplication();
    // Opens a fresh kv5.db and loads CONFIG with plang = "English" (no dialog).
    static bool openDatabase();
    // Closes the database and deletes kv5.db, so the next openDatabase starts empty.
    static void dropDatabase();
    // True under scripts/test.sh (KV_TEST_STRICT=1), which starts every service
    // and tool the tests use: a missing one is then a failure, not a skip.
    static bool strict();
    // The text of a skip that fails under strict(): the reason and what to do.
    static QByteArray strictFailure(const char *reason);
    // The source folder, for fixtures and scripts kept in the tree.
    static QString sourceDir();
    // Says loudly on stderr that a test was skipped and why.
    static void warnSkip(const char *reason);
};

// Instead of QSKIP for something missing around the test (a service, a tool,
// a display): under scripts/test.sh the test fails with the reason; in a
// developer's partial run it is skipped, with a warning that says so.
#define KV_SKIP(reason)                                                                            \
    do {                                                                                           \
        if (TestEnv::strict())                                                                     \
            QFAIL(TestEnv::strictFailure(reason).constData());                                     \
        TestEnv::warnSkip(reason);                                                                 \
        QSKIP(reason);                                                                             \
    } while (false)

// Like QTEST_MAIN, with the throwaway folders and the application prepared.
#define KV_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestEnv::isolate();                                                                        \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestEnv::prepareApplication();                                                             \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
