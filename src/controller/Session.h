#pragma once
// The playback session of one item, on behalf of the main window: the current
// item, the exam gate, play and pause with keep-awake, rate and gain, the
// position bookkeeping, the resume position, the watch log and the engine's
// signals. It keeps its state in Win's members. GUI thread only.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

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

    explicit Session(Win *win);

    void openItem(WContent *row);
    void stopSession(bool keepView, bool wait);
    // mode: -1 toggle, 0 pause, 1 play. Returns whether media now plays.
    bool playPause(int mode);
    void deleteMediaFiles(WMedia *row);
    void examFinished(WExam *exam, const QByteArray &report);

    // The engine's signals.
    void onPlaying(int second, bool afterSeek);
    void onError(int code, int value, const QString &message);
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

private:
    void closeStretch();
    void storeResume(const QByteArray &id);
    void stopMedia(WContent *row, bool wait);
    void showRateWarning();

    Win *win;
};
