#pragma once
// The media engine's controller. Owned by the Decoder thread (the object lives
// in the thread it is: its queued open routine runs the demux loop there).
// Operations marked "GUI thread only" only set fields or queue work; the
// Decoder thread polls the fields once per packet. Signals are queued to the GUI.

#include "media/MediaItem.h"
#include "media/OverlaySet.h"

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QThread>
#include <atomic>

extern "C" {
#include <libavformat/avformat.h>
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
}

class Player;
class Downloader;
class MediaReader;
class AudioGraph;
class VideoGraph;
class Overlay;
class Silence;
class WMedia;

class Decoder : public QThread
{
    Q_OBJECT
public:
    // Markers that Playing sends instead of a second. Seconds are never
    // negative (a position before the media's start reports 0), so the
    // markers cannot be mistaken for one.
    static constexpr int PLAYING_OPENED = -1;   // an open has started
    static constexpr int PLAYING_ENDED = -2;    // the end of the media has been played

    explicit Decoder(QObject *parent = nullptr);
    ~Decoder() override;

    // --- operations (GUI thread only) ---
    // Stores the course folder and the CDN path prefix and hands the overlay
    // set to the Decoder thread, which decodes it before the next open.
    // 0, or -1 when the set breaks a rule that needs no decoding (Overlay::Check).
    int Prepare(const QString &folder, const QString &pathPrefix, const OverlaySet &set);
    // Reads the resume position (when pcont is on) and queues the open routine.
    void Open(const MediaItem &item);
    // p = 1 play, 0 pause, -1 toggle; true when playing afterwards.
    bool SetPlaying(int p);
    void Seek(int seconds, int flags);
    void SetRate(double r);
    void SetGain(double g);
    void SetSize(QSize s);
    // vgpu or vquality changed: a video graph of another kind is built again
    // before the next frame (the renderer was replaced already).
    void ApplyVideoSettings();
    // Ends the current media; with wait also ends the Decoder thread (at exit).
    void Stop(bool wait);

    // --- state other engine parts read (any thread) ---
    int PendingOpens() const { return pendingOpens; }
    bool Opened() const { return opened; }
    bool Aborted() const { return abort; }
    // Set by the Player on a device failure: the open routine ends quietly.
    void SetAbort() { abort = true; }
    double Rate() const { return rate; }
    double Gain() const { return gain; }
    QSize TargetSize() const { return QSize(videoWidth, videoHeight); }
    int Duration() const { return duration; }
    int DownloadedSeconds() const { return downloadedSeconds; }
    Player *GetPlayer() const { return player; }
    Downloader *GetDownloader() const { return downloader; }

    // Any thread (the fetch thread after each chunk): recomputes the seconds
    // downloaded and emits Downloading when they grew.
    void UpdateProgress();
    // Drop rule of decoded video: frame n (0 after open or seek) at the rate,
    // with queued frames in the output queue and the Player's skip flag.
    static bool DropFrame(double n, double rate, int queued, bool skip);

signals:
    void Started(WMedia *item, int width, int height);
    void Downloading(int t);
    void Loading(double progress, QString message = QString());
    void Playing(int second, bool afterSeek = false);
    void Paint(AVFrame *frame);
    void Error(int code, int value = 0, QString message = QString());

private:
    friend class MediaReader;   // reads the media file, its size and the seek state
    friend class MediaFuzz;     // the fuzz target runs the open steps on mutated files

    void openRoutine(const MediaItem &item, int resume);
    // steps of the open routine (Decoder thread)
    void resetForOpen();
    void openFile(const MediaItem &item);
    void startFetch(const MediaItem &item);
    void openDemuxer();
    void openStreams();
    void openVideo(AVStream *stream);
    void openAudio(AVStream *stream);
    void startSilence();
    void applyResume(int resume);
    void closeMedia();
    void closeDemuxer();
    // demux loop (Decoder thread)
    void demuxLoop();
    void doSeek();
    int seekStream(AVStream *stream, int64_t ts, int flags);
    void applyChanges();
    void rebuildVideoGraph();
    void atEnd();
    void waitForSeek();
    void audioPacket();
    void videoPacket();
    void audioFrameReady(AVFrame *frame);
    void videoFrameReady(AVFrame *frame);
    void drain();
    void reportSecond(const AVPacket *pkt, AVRational timeBase);
    // Second of a timestamp for Playing: whole seconds, never below 0.
    static int playingSecond(int64_t pts, AVRational timeBase);
    AVStream *progressStream() const;

    Player *player = nullptr;
    Downloader *downloader = nullptr;
    MediaReader *reader = nullptr;
    Overlay *overlay = nullptr;
    AudioGraph *audioGraph = nullptr;
    VideoGraph *videoGraph = nullptr;
    Silence *silence = nullptr;

    std::atomic<double> rate{1.0};
    std::atomic<double> gain{1.0};
    double videoFrames = 0;
    std::atomic<bool> abort{true};
    std::atomic<bool> sizeChanged{false}, rateChanged{false}, gainChanged{false};
    std::atomic<bool> outputChanged{false};
    std::atomic<bool> seekPending{false};
    bool afterSeek = false;
    std::atomic<bool> skipping{false};   // mirrors the Player's skip flag (set on seek, cleared by Paint)
    bool demuxerOpen = false;
    std::atomic<bool> opened{false};
    std::atomic<int> duration{-1};
    std::atomic<int> downloadedSeconds{-1};   // written under the media file lock
    qint64 mediaSize = 0;
    std::atomic<int> seekTarget{0};
    std::atomic<int> videoWidth{0}, videoHeight{0};
    std::atomic<int> seekFlags{0};
    std::atomic<int> pendingOpens{0};
    // Counts Stop calls: an open queued before a stop is skipped when its turn
    // comes (its own reset would otherwise undo the stop's abort).
    std::atomic<int> stops{0};
    int lastPlayingSecond = -1;
    // The end was reported and nothing of the media has been read since: a
    // demuxer that stays at its end (a seek back that cannot move it, nothing
    // to play) ends the media once and then waits for a seek.
    bool endReported = false;

    QDir folder;
    QFile file;   // the media file, shared with the fetch thread under its file lock

    AVFormatContext *format = nullptr;
    AVCodecContext *videoCodec = nullptr, *audioCodec = nullptr;
    AVStream *audioStream = nullptr, *videoStream = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *videoFrame = nullptr, *audioFrame = nullptr;
};

Q_DECLARE_METATYPE(AVFrame *)
