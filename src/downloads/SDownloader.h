#pragma once
// The scheduled-download worker: fetches one entry's file at a time from the
// CDN into its target file. Owned by its own thread (the object lives in the
// thread it is): the network manager, the reply and the file are touched only
// there. busy and running are shared with the GUI side (SDownloads).

#include "media/Downloader.h"

#include <QFile>
#include <QNetworkReply>
#include <QString>
#include <QThread>
#include <atomic>

class QNetworkAccessManager;

class SDownloader : public QThread
{
    Q_OBJECT
public:
    // Result codes of an attempt (the code travels with every report).
    enum Code {
        Progress = 0,     // progress only, nothing to report
        Ended = -1,       // no lasting error: complete, stopped or ended early
        NoSpace = 1,      // too little free space for the rest of the file
        OpenFailed = 2,   // the target file could not be opened or positioned
        WriteFailed = 3,  // writing to the target file failed
        NotEmptied = 400, // the server answered 400 and the file could not be emptied
        // above 400: the server answered with this HTTP status
    };

    // Between failed attempts: gives a busy or broken server time to recover.
    static constexpr int RETRY_PAUSE_MS = 15000;
    // The retry wait looks at running this often.
    static constexpr int RETRY_STEP_MS = 100;
    // A transfer that moves no byte for this long ends with an error.
    static constexpr int TRANSFER_TIMEOUT_MS = 30000;
    // Format number of a fresh or resumed request, and after a 400 answer.
    static constexpr int FORMAT_START = 3;
    static constexpr int FORMAT_RESTART = 0;
    // Protocol version sent with every request: the engine's.
    static constexpr int VERSION = Downloader::PROTOCOL_VERSION;
    // Answers followed at once (server numbers, 400 restarts) while no byte
    // arrives; after that many in a row each further one waits the retry pause,
    // so a server that keeps answering so cannot spin the worker.
    static constexpr int QUICK_ANSWERS = 8;

    SDownloader();
    ~SDownloader() override;

    // Shared with the GUI side (any thread).
    std::atomic<bool> busy{false};      // an entry is in the worker's hands
    std::atomic<bool> running{false};   // the entry may go on
    std::atomic<int> retryPauseMs{RETRY_PAUSE_MS};   // tests shorten it
    std::atomic<int> transferTimeoutMs{TRANSFER_TIMEOUT_MS};   // benchmarks shorten it
    std::atomic<bool> waiting{false};   // inside the retry wait (for tests and logs)

public slots:
    // Worker thread, queued once after start: the network manager.
    void setUp();
    // Worker thread: works on one entry; urlTemplate has the scheme ("%1") and
    // the server number ("%2") still open.
    void begin(int entry, const QString &urlTemplate, const QString &path, qint64 size);
    // Worker thread: ends the reply in progress, if any.
    void abort();

signals:
    // Every report of the current attempt; a final report (progress >= 1 or
    // code != 0) comes after busy was cleared.
    void Report(double progress, int entry, int code, int argument);

protected:
    void run() override;

private:
    void request(int f, int server, int attempt);
    void onReadyRead(QNetworkReply *r);
    void onFinished(QNetworkReply *r, int f, int server, int attempt);
    bool takeNext(QNetworkReply::NetworkError error, int status, int f, int server, int attempt);
    bool quickAnswer();
    bool waitRetry();
    bool writeAll(const QByteArray &bytes);
    double progress() const;
    void report(double progress, int code, int argument);
    void finish(double progress, int code);

    // Worker thread only.
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QFile file;
    int entry = 0;
    QString urlTemplate;
    qint64 expected = 0;      // size of the complete file
    qint64 position = 0;      // bytes held: where the next byte goes
    qint64 asked = 0;         // the offset the current reply was asked for
    int resultCode = Ended;
    int writeError = 0;       // file error of the failed write of this attempt
    bool fileLost = false;    // the file was removed or cut under the attempt
    int quickAnswers = 0;     // answers in a row that moved no byte and were followed at once
};
