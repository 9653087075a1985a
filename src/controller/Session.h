#pragma once
// The playback session of one item, on behalf of the main window: the current
// item, the exam gate, play and pause with keep-awake, rate and gain, the
// position bookkeeping, the resume position, the watch log and the engine's
// signals. It keeps its state in Win's members. GUI thread only.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

struct MediaItem;
class Win;
class WContent;
class WExam;
class WMedia;

class Session : public QObject
{
    Q_OBJECT
public:
    using WatchLog = QList<QPair<quint16, quint16>>;

    // What "Add to Download List" hands the download manager.
    struct DownloadEntry {
        QByteArray lid, cid;   // the opened course
        QByteArray id;         // the item's 12-byte identifier
        int variant = 0;       // 1: the low-complexity file, 0: the normal one
        qint64 size = 0;       // expected bytes of that variant
        QString name;          // the item's name
    };

    // The download manager's side of the session; empty hooks do nothing
    // (no download manager yet).
    struct Downloads {
        // Leave the item with this identifier alone (paused), or carry on (resumed, empty id).
        std::function<void(bool paused, const QByteArray &id)> setPaused;
        std::function<void(const DownloadEntry &entry)> addEntry;
    };

    explicit Session(Win *win);

    void setDownloads(const Downloads &hooks) { downloads = hooks; }

    void openItem(WContent *row);
    void stopSession(bool keepView, bool wait);
    // mode: -1 toggle, 0 pause, 1 play. Returns whether media now plays.
    bool playPause(int mode);
    void deleteMediaFiles(WMedia *row);
    void examFinished(WExam *exam, const QByteArray &report);
    void addToDownloadList(WMedia *row);

    // The engine's signals. Signals queued before the current item's open
    // began (or of an item already left) change nothing.
    void onPlaying(int second, bool afterSeek);
    void onError(int code, int value, const QString &message);
    void onLoading(double progress, const QString &message);
    void onStarted(WMedia *item, int width, int height);
    void onDownloading(int seconds);
    // True when the engine's signals now speak of the current media item:
    // every open asked for has begun and that item is still current.
    bool engineOnCurrent() const;
    // The controls' changes: rate step r (speed (r + 5) / 10) and gain in percent.
    void rateChanged(int r);
    void gainChanged(int g);

    // A playback second in units of 5 seconds, rounded half away from zero.
    static quint16 unit(int second);
    // The watch report: the 12-byte item id, then first and last of every
    // stretch as big-endian 16-bit numbers.
    static QByteArray watchPayload(const QByteArray &id, const WatchLog &log);
    // What the engine needs of a media row.
    static MediaItem mediaItem(WMedia *row);
    // The speed of a rate step as the rate control shows it, "1.5x".
    static QString rateText(int r);

private:
    void openByKind(WContent *row);
    void closeStretch();
    // The watch log with the running stretch closed, as a report would carry it.
    WatchLog logSoFar() const;
    // Stores the resume position and the report so far (a draft row) of the
    // item that plays, so that a crash loses at most one interval.
    void checkpoint();
    void storeResume(const QByteArray &id);
    void stopMedia(WContent *row, bool wait);
    void resetPosition();
    void setKeepAwake();
    void showRateWarning();
    bool removeFile(const QString &path);

    Win *win;
    Downloads downloads;
    // The current media item has reported a second: its position is worth storing.
    bool positionKnown = false;
    // Opens asked of the engine whose start (Playing -1, the first signal of
    // every open) has not arrived yet; what arrives before it is older.
    int opensPending = 0;
    // Seconds reported since the last checkpoint, and the current item's draft
    // report row (0: none yet).
    int secondsSinceCheckpoint = 0;
    qint64 draftId = 0;
};
