#pragma once
// The media engine's controller. Owned by the Decoder thread (the object lives
// in the thread it is: its queued open routine runs the demux loop there).
// Operations marked "GUI thread only" only set fields or queue work; the
// Decoder thread polls the fields once per packet. Signals are queued to the GUI.

#include "media/Engine.h"
#include "media/FrameCounts.h"
#include "media/MediaItem.h"
#include "media/Overlay.h"
#include "media/OverlaySet.h"

#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QQueue>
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
class Silence;

// The settings a pipeline is built with: read from the configuration once
// per open (and again when the video settings change), never per packet.
struct PipelineSettings {
    bool gpu = false;   // vgpu: YUV frames as decoded for the GPU renderer, else YUV at the renderer's size
    int quality = 1;    // vquality: the CPU path's scaling method
    bool low = false;   // vlow: the low-quality file where the item has one
};

// The play modes, seek flags, Playing markers and the signals are Engine's.
class Decoder : public Engine
{
    Q_OBJECT
public:
    // Poll interval of every wait of the engine (data, end of media, drain):
    // short enough that a seek or stop is taken within a frame or two.
    static constexpr int POLL_MS = 50;

    explicit Decoder(QObject *parent = nullptr);
    ~Decoder() override;

    // --- operations (GUI thread only) ---
    // Stores the course folder and the CDN path prefix and hands the overlay
    // set to the Decoder thread, which decodes it before the next open.
    // 0, or -1 when the set breaks a rule that needs no decoding (Overlay::Check).
    int Prepare(const QString &folder, const QString &pathPrefix, const OverlaySet &set);
    int PrepareCourse(const QString &folder, const QString &pathPrefix, const QJsonObject &user) override
    {
        return Prepare(folder, pathPrefix, Overlay::FromRecord(user));
    }
    // Reads the resume position (when pcont is on) and queues the open routine.
    void Open(const MediaItem &item) override;
    // p is a PlayMode; true when playing afterwards.
    bool SetPlaying(int p) override;
    void Seek(int seconds, int flags) override;
    void SetRate(double r) override;
    void SetGain(double g) override;
    void SetSize(QSize s) override;
    // vgpu or vquality changed: a video graph of another kind is built again
    // before the next frame (the renderer was replaced already).
    void ApplyVideoSettings() override;
    // Ends the current media; with wait also ends the Decoder thread (at exit).
    void Stop(bool wait) override;
    // The sound server's output devices by name (AudioChoice::OutputDevices).
    QStringList OutputDevices() const override;

    // --- state other engine parts read (any thread) ---
    int PendingOpens() const override { return pendingOpens; }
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
    // Frame accounting since the last open.
    const FrameCounts &Counts() const { return counts; }

    // Any thread (the fetch thread after each chunk): recomputes the seconds
    // downloaded and emits Downloading when they grew.
    void UpdateProgress();
    // Drop rule of decoded video: frame n (0 after open or seek) at the rate,
    // with queued frames in the output queue (0 for a picture that would be
    // late) and the Player's skip flag.
    static bool DropFrame(double n, double rate, int queued, bool skip);
    // True when an opened file's header states all the engine needs of its
    // streams, so that no first frames are decoded to learn them.
    static bool HeaderDescribesStreams(const AVFormatContext *format);
    // True when the file has a video stream that is not an audio file's cover art.
    static bool HasPictures(const AVFormatContext *format);
    // Frame threads of the video decoder: one per two cores the process may
    // run on (its CPU affinity), at least one, at most four.
    static int VideoThreads();

private:
    friend class MediaReader;   // reads the file and the seek state; decodes the backlog before a wait
    friend class MediaFuzz;     // the fuzz target runs the open steps on mutated files

    void openRoutine(const MediaItem &item, int resume);
    // steps of the open routine (Decoder thread)
    void resetForOpen();
    void readSettings();
    void openFile(const MediaItem &item);
    void startFetch(const MediaItem &item);
    // The decoder of a stream, opened; steps numbered from firstCode (EX::CodecStep).
    AVCodecContext *openCodec(AVStream *stream, int threads, int firstCode);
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
    void buildVideoGraph(const AVFrame *first);
    void mapWhileStarting(const AVFrame *first);
    void mapPictures(int count);
    void endMapping();
    void mapIfPoolGrows();
    bool deviceFed() const;
    void rebuildVideoGraph();
    void atEnd();
    void waitForSeek();
    void audioPacket();
    // Decodes the video packet read now, or keeps it in the backlog while
    // the queue has no place for a picture (a media with sound).
    void videoPacket();
    void decodeVideo(const AVPacket *pkt);
    // Decodes kept packets, oldest first, while pictures have places (all of
    // them, waiting for places, with all true).
    void decodeBacklog(bool all);
    void decodeOldest();
    void clearBacklog();
    void audioFrameReady(AVFrame *frame);
    void videoFrameReady(AVFrame *frame);
    void holdPicture(const AVFrame *frame);
    bool inLastSecond(const AVFrame *frame) const;
    // A decoded video frame's time, microseconds; Player::NO_TIME when unknown.
    qint64 mediaTime(const AVFrame *frame) const;
    bool givesWayLate(qint64 at) const;
    void dropHeldPicture();
    // Through the video graph into the Player's queue (waits for a place).
    void queuePicture(AVFrame *frame);
    // How far behind the sound written a queued picture may be released
    // before it counts as late, microseconds.
    qint64 lateMargin() const;
    void drain();
    void reportSecond(const AVPacket *pkt, AVRational timeBase);
    // Second of a timestamp for Playing: whole seconds, never below 0.
    static int playingSecond(int64_t pts, AVRational timeBase);
    AVStream *progressStream() const;

    // --- Created by the constructor, deleted by the destructor; each works on
    // its own thread as its header says ---
    Player *player = nullptr;         // the Player thread
    Downloader *downloader = nullptr; // the fetch thread
    MediaReader *reader = nullptr;    // Decoder thread (progress also from the fetch thread)
    Overlay *overlay = nullptr;       // Decoder thread (replaced by Prepare's queued step)
    AudioGraph *audioGraph = nullptr; // Decoder thread
    VideoGraph *videoGraph = nullptr; // Decoder thread
    Silence *silence = nullptr;       // Decoder thread

    // --- Written by the GUI thread (operations), read by the Decoder thread
    // once per packet ---
    std::atomic<double> rate{1.0};     // SetRate; also read by the drop rule
    std::atomic<double> gain{1.0};     // SetGain
    std::atomic<bool> rateChanged{false}, gainChanged{false};   // set by SetRate/SetGain, taken by applyChanges
    std::atomic<bool> sizeChanged{false};   // set by SetSize, taken by applyChanges (CPU path)
    std::atomic<bool> outputChanged{false}; // set by ApplyVideoSettings, taken by applyChanges
    std::atomic<bool> resumed{false};  // set by SetPlaying when a pause ends, taken by videoFrameReady (priming again)
    std::atomic<int> videoWidth{0}, videoHeight{0};   // SetSize: the renderer's device size
    std::atomic<int> seekTarget{0};    // Seek (also the resume and the end's seek back, Decoder thread)
    std::atomic<int> seekFlags{0};     // Seek, as SeekFlag values
    std::atomic<bool> seekPending{false};   // set by Seek (or the Decoder), cleared by doSeek
    std::atomic<int> pendingOpens{0};  // Open adds, its queued step subtracts
    // Counts Stop calls: an open queued before a stop is skipped when its turn
    // comes (its own reset would otherwise undo the stop's abort).
    std::atomic<int> stops{0};

    // --- Any thread ---
    std::atomic<bool> abort{true};     // Stop, the Player's failure, SetAbort; cleared at each open
    std::atomic<bool> opened{false};   // written by the Decoder thread
    std::atomic<int> duration{-1};     // written by the Decoder thread at open
    std::atomic<int> downloadedSeconds{-1};   // written under the media file lock (Decoder or fetch thread)
    std::atomic<bool> skipping{false}; // mirrors the Player's skip flag: set on seek (Decoder), cleared by Paint (Player)
    FrameCounts counts;                // written by the Decoder and Player threads

    // --- Decoder thread only ---
    PipelineSettings settings;         // read from the configuration at each open
    double videoFrames = 0;            // video frames decoded since the open or the last seek
    bool priming = true;               // the queue has not yet filled since the open or the last seek
    bool draining = false;             // the decoders give up their last frames at the end of the file
    qint64 primingMark = 0;            // the Player's Written() when priming began
    double primingStart = 0;           // videoFrames when priming began (after an open or seek: 0)
    bool firstQueued = false;          // a picture has been queued since the open (the reader buffers from then on)
    int mappedPictures = 0;            // pictures left whose blocks are mapped on their own (mapPictures)
    size_t pictureBytes = 0;           // bytes of one picture of the open video (its first)
    int mostPicturesHeld = 0;          // most graph pictures out at once since the graph was built, plus one
    qint64 lastQueued = INT64_MIN;     // media time (us) of the picture queued last; Player::NO_TIME after an open or seek
    double frameInterval = 0;          // microseconds between two frames of the video stream
    qint64 audioClock = INT64_MIN;     // media time (us) at the end of the audio queued last; Player::NO_TIME after an open or seek
    bool afterSeek = false;            // the next Playing follows a seek
    bool demuxerOpen = false;          // avformat_open_input succeeded
    qint64 mediaSize = 0;              // bytes of the open media file
    int lastPlayingSecond = -1;        // the second Playing reported last
    // The end was reported and nothing of the media has been read since: a
    // demuxer that stays at its end (a seek back that cannot move it, nothing
    // to play) ends the media once and then waits for a seek.
    bool endReported = false;
    QDir folder;                       // the course folder (set by Prepare's queued step)
    AVFormatContext *format = nullptr;
    AVCodecContext *videoCodec = nullptr, *audioCodec = nullptr;
    AVStream *audioStream = nullptr, *videoStream = nullptr;
    AVPacket *packet = nullptr;
    // Video packets read while the queue held its most pictures, oldest
    // first: the sound read with them is decoded meanwhile, so its lead does
    // not shrink with the pictures'.
    QQueue<AVPacket *> backlog;
    qint64 backlogBytes = 0;
    AVFrame *videoFrame = nullptr, *audioFrame = nullptr;
    // The last picture the queue-low rule gave up in the file's last second
    // (no buffer: none), counted as dropped only once a later picture
    // replaces it or a seek or close discards it; drain queues it.
    AVFrame *heldPicture = nullptr;

    // --- Shared with the fetch thread under its file lock ---
    QFile file;                        // the media file
};
