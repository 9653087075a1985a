#pragma once
// A library with one course whose folder is a throwaway folder, the local CDN
// serving its files (HTTP and HTTPS with a trusted throwaway CA), and a
// downloads screen whose clock stands where the test puts it.

#include "downloads/SDownloader.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "shell/BButton.h"
#include "shell/CourseRows.h"
#include "shell/DownloadRows.h"
#include "shell/Hosts.h"
#include "shell/WLoad.h"
#include "support/LocalService.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

class DownloadFixture
{
public:
    static constexpr const char *LID = "5a0000000000000000000001";
    static constexpr const char *CID = "c0000000000000000000000a";
    static constexpr const char *SEG = "0123456789abcdef0123456789abcdef";
    static constexpr const char *MID_A = "aa00000000000000000000a1";
    static constexpr const char *MID_B = "bb00000000000000000000b2";
    // Served files: several network reads each, small enough to be quick.
    static constexpr int FILE_SIZE = 300000;
    // Tests wait this long for a transfer against the loopback server.
    static constexpr int WAIT_MS = 20000;
    // Retry pause in the tests: short, but long enough to be seen between requests.
    static constexpr int TEST_PAUSE_MS = 50;

    LocalService server;
    QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(23, 0));   // inside a 22-24 window
    std::unique_ptr<SDownloads> screen;

    static QByteArray raw(const char *hex) { return QByteArray::fromHex(hex); }
    static QString folder() { return TestEnv::documents() + "/course/"; }
    static QString filePath(const char *mid, int low = 0)
    {
        return folder() + SDownloads::fileName(raw(mid), low);
    }
    static QString cdnPath(const char *mid, int low = 0)
    {
        return DevServer::cdnPath(LID, SEG, CID, SDownloads::fileName(raw(mid), low));
    }
    // The bytes the CDN serves for an item: differ per item and per offset.
    static QByteArray source(const char *mid, int low = 0, int size = FILE_SIZE)
    {
        QByteArray b(size, Qt::Uninitialized);
        const int seed = int(uchar(raw(mid).at(0))) + low * 7;
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 13 + i / 509 + seed) % 251);
        return b;
    }

    bool startServer()
    {
        QString error;
        if (!server.begin(&error)) {
            qWarning("cdn: %s", qPrintable(error));
            return false;
        }
        for (const char *mid : {MID_A, MID_B})
            for (int low : {0, 1})
                server.state().putCdnFile(cdnPath(mid, low), source(mid, low));
        return true;
    }

    // Fresh database with the course row, fresh folder, no screen yet.
    bool reset()
    {
        screen.reset();
        server.clear();
        QDir(folder()).removeRecursively();
        TestEnv::dropDatabase();
        if (!TestEnv::openDatabase() || !QDir().mkpath(folder()))
            return false;
        const QJsonObject info{{"name", "Course"}, {"cdn", SEG}};
        return CourseRows::addImported(raw(LID), raw(CID), QString::fromUtf8(QJsonDocument(info).toJson()), folder(),
                                       0);
    }

    // The screen, with the worker's retry pause shortened; not yet scheduled.
    SDownloads *build(int retryPauseMs = TEST_PAUSE_MS)
    {
        screen.reset(new SDownloads(nullptr, [this] { return now; }));
        screen->worker->retryPauseMs = retryPauseMs;
        return screen.get();
    }

    // Adds an entry of a served item.
    bool add(const char *mid, int low = 0, int size = FILE_SIZE)
    {
        return screen->addEntry(raw(LID), raw(CID), raw(mid), low, size, QString("Item %1").arg(mid));
    }

    // Opens the window (22-24 with the clock at 23:00).
    void open() { screen->setSchedule(22, 24); }

    bool idle() const { return !screen->worker->busy; }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    QList<DevRequest> cdnRequests() const { return server.cdnRequests(); }
    bool fault(const QString &rule) { return server.fault(rule); }

    int storedEntries() const
    {
        QVector<DownloadRow> rows;
        return DownloadRows::all(&rows) ? rows.size() : -1;
    }
};
