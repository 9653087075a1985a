#pragma once
// What the window knows of the media engine: its operations and its queued
// signals. The engine (Decoder) lives in a module of its own that the program
// loads once its window shows (the codec, format and filter libraries it needs
// are most of the program's start-up otherwise); tests and benchmarks link it
// directly. Owned by the engine's own thread, like Decoder; the operations are
// called from the GUI thread only. No FFmpeg header here beyond AVFrame: the
// program itself links libavutil and libswscale only.

#include "media/MediaItem.h"

#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

extern "C" {
#include <libavutil/frame.h>
}

class QJsonObject;
class WMedia;

class Engine : public QThread
{
    Q_OBJECT
public:
    // Modes of SetPlaying (the media keys and the desktop's controls send them too).
    enum PlayMode {
        PLAY_TOGGLE = -1,   // play when paused, pause when playing
        PLAY_PAUSE = 0,     // pause
        PLAY_ON = 1,        // play
    };
    // Flags of Seek: FFmpeg's seek flags as the callers pass them.
    enum SeekFlag {
        SEEK_EXACT = 0,     // the playback slider: the key frame at or after the second
        SEEK_BACK = 1,      // a backward skip: the key frame at or before (AVSEEK_FLAG_BACKWARD)
        SEEK_AHEAD = 16,    // a forward skip: FFmpeg ignores the bit, so as SEEK_EXACT
    };
    // Markers that Playing sends instead of a second. Seconds are never
    // negative (a position before the media's start reports 0), so the
    // markers cannot be mistaken for one.
    static constexpr int PLAYING_OPENED = -1;   // an open has started
    static constexpr int PLAYING_ENDED = -2;    // the end of the media has been played

    // The module's one entry point: extern "C" Engine *kvCreateEngine(int version)
    // makes an engine, or returns null when the module was built against
    // another form of this class (version differs from INTERFACE_VERSION).
    static constexpr const char *FACTORY = "kvCreateEngine";
    // Raised with every change of this class's operations or signals: a module
    // left over from another build is refused instead of called wrongly.
    static constexpr int INTERFACE_VERSION = 2;
    using Factory = Engine *(*)(int version);

    using QThread::QThread;

    // --- operations (GUI thread only) ---
    // Stores the course folder and the CDN path prefix and hands the overlay
    // set of the package's user record (its key "overlay", or the built-in
    // set) to the engine. 0, or -1 when the set is refused.
    virtual int PrepareCourse(const QString &folder, const QString &pathPrefix, const QJsonObject &user) = 0;
    // Reads the resume position (when pcont is on) and queues the open.
    virtual void Open(const MediaItem &item) = 0;
    // p is a PlayMode; true when playing afterwards.
    virtual bool SetPlaying(int p) = 0;
    virtual void Seek(int seconds, int flags) = 0;
    virtual void SetRate(double r) = 0;
    virtual void SetGain(double g) = 0;
    // The renderer's size in device pixels.
    virtual void SetSize(QSize s) = 0;
    // vgpu or vquality changed: the video graph is built again before the next frame.
    virtual void ApplyVideoSettings() = 0;
    // Ends the current media; with wait also ends the engine's thread (at exit).
    virtual void Stop(bool wait) = 0;
    // Opens asked for whose queued step has not run yet.
    virtual int PendingOpens() const = 0;
    // The sound server's output devices by name (the settings screen offers
    // them): the program itself links no sound library.
    virtual QStringList OutputDevices() const = 0;

signals:
    void Started(WMedia *item, int width, int height);
    void Downloading(int t);
    void Loading(double progress, QString message = QString());
    void Playing(int second, bool afterSeek = false);
    // The receiver owns the frame.
    void Paint(AVFrame *frame);
    void Error(int code, int value = 0, QString message = QString());
};

Q_DECLARE_METATYPE(AVFrame *)
