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
};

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
