#pragma once
// The streaming fetch of the open media file. Owned by the fetch thread (the
// object lives in the thread it is); Start and Abort are called from the
// Decoder thread, the request and reply handlers run in the fetch thread.

#include <QMutex>
#include <QNetworkReply>
#include <QString>
#include <QThread>
#include <QVector>
#include <atomic>
#include <memory>

class Decoder;
class QFile;
class QNetworkAccessManager;

class Downloader : public QThread
{
    Q_OBJECT
public:
    // Version of the CDN protocol, sent as v with every request (the stream
    // fetch and the download manager alike).
    static constexpr int PROTOCOL_VERSION = 32;
    // Failure codes that end a run (besides 13, 14 and refused statuses above 500).
    enum Failure {
        WriteFailed = 13,      // a received chunk could not be written, or the file resized
        ServerFailing = 500,   // the server answered 500 again after each restart from byte 0
        NoServer = 580,        // every server answered with a redirect status
        FileShort = 582,       // the server's file ends before the item's size
        BadReplies = 15,       // the replies do not start at the offset asked for
    };

    // file: the Decoder's media file, shared under fileLock.
    Downloader(Decoder *decoder, QFile *file);

    // Decoder thread. Starts a fetch run for the open file; true when the
    // reader need not wait for a first chunk (complete file or bytes held).
    // Throws EX 14 when the volume lacks room for the rest of the file.
    bool Start(const QString &name, qint64 size, int serverMask);
    // Decoder thread. Stops the run and waits until no reply is outstanding.
    void Abort();
    // GUI thread, once: the remote folder of the current course.
    void SetPathPrefix(const QString &prefix);

    // Polled by the Decoder thread (any thread).
    bool DataReady() const { return dataReady; }
    int ErrorCode() const { return error; }
    // The number shown with the failure: for WriteFailed the file's error (a
    // QFileDevice::FileError), otherwise 0.
    int ErrorValue() const { return errorValue; }
    qint64 Offset() const { return offset; }
    QString Message() const;
    int RequestCount() const { return counter; }

    // Guards every seek, read, write and resize of the shared media file.
    QMutex fileLock;

public slots:
    // Fetch thread: creates the network manager (queued once after start).
    void CreateManager();
    // Fetch thread: sends the next request of the run.
    void Request();

private:
    friend class MediaFuzz;   // the fuzz target plays the download of a mutated file

    enum class Next { None, Now, AfterPause };

    // One request and what became of its reply (fetch thread only).
    struct Exchange {
        int run = 0;             // the fetch run that sent it
        QString host;            // "http://dl<N>"
        int listIndex = 0;       // index of its server in the list
        int listSize = 1;        // size of the list when it was sent
        qint64 sentAt = 0;       // the offset asked for
        bool checked = false;    // the reply's head was looked at
        bool broken = false;     // the body does not start at sentAt: not data
        bool filled = false;     // the file reached its size: the reply was ended here
    };
    using ExchangePtr = std::shared_ptr<Exchange>;

    void request(int run);
    void onData(QNetworkReply *reply, Exchange &x);
    void onFinished(QNetworkReply *reply, const Exchange &x);
    Next decide(QNetworkReply::NetworkError e, int status, const Exchange &x);
    Next stalled(int failure, const QString &text);
    bool startsAtOffset(QNetworkReply *reply, qint64 sentAt) const;
    bool write(QByteArray data, int run);
    bool fileIntact() const;
    Next restartFromZero(const Exchange &x);
    void giveUp(int failure, const QString &text);
    int pauseSteps(int listSize) const;
    bool pause(int listSize);
    void setMessage(const QString &text);
    QString hostFor(int count, int listSize) const;
    void checkFreeSpace(qint64 size, qint64 held) const;

    Decoder *decoder;
    QFile *file;
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{true};
    std::atomic<bool> dataReady{false};
    std::atomic<int> error{0};
    std::atomic<int> errorValue{0};
    std::atomic<qint64> offset{0};   // bytes held = next write position = the bytes query
    std::atomic<qint64> size{0};     // expected length of the complete file
    int format = 3;
    std::atomic<int> counter{0};
    // Fetch run, changed by Start and Abort under both locks: a request,
    // write or restart of an older run changes nothing.
    std::atomic<int> generation{0};
    int restarts = 0;                // fetch thread: 500 answers since bytes last came
    int stalls = 0;                  // fetch thread: replies in a row that brought nothing
    QVector<int> servers;            // written by Start before the run's first request, then fetch thread only
    QString pathPrefix;              // guarded by requestLock
    QString remotePath;              // guarded by requestLock
    mutable QMutex messageLock;
    QString message;                 // guarded by messageLock
    QMutex requestLock;
    QNetworkAccessManager *manager = nullptr;   // fetch thread only
    QNetworkReply *reply = nullptr;             // fetch thread only
};
