#pragma once
// The media engine's output thread. Owned by the Player thread (run); the queue
// operations are called from the Decoder thread (Push, DrainWait) and from the
// GUI thread (SetPlaying, Clear, Stop), all under `lock`.
//
// The frame queue is the only audio/video synchronisation: audio frames are
// written to the device in order, and a video frame is released (Paint) when it
// reaches the head of the queue, i.e. after every audio frame queued before it
// has been handed to the device. Frames may carry the media time they cover
// (microseconds): a video frame that comes out of its decoder after audio
// that starts later than it is queued ahead of that audio (never ahead of
// another video frame), so that decoder delay does not show it late, nor the
// Decoder's reading of sound ahead of the pictures (Decoder::videoPacket).
//
// Signals are emitted on the Player thread. The Decoder relays Paint and Error
// to its own signals (queued to the GUI) and connects Failing with a direct
// connection to set its abort flag before the Player stops.

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>

#include "media/FrameCounts.h"

extern "C" {
#include <libavutil/frame.h>
}

class QAudioOutput;
class QIODevice;
struct AVFifo;

class Player : public QThread
{
    Q_OBJECT
public:
    // At most this many frames wait in the queue: bounds memory and the lag
    // between decoding and hearing.
    static constexpr int QUEUE_LIMIT = 31;
    // Of which at most this many are pictures (a tenth of a second at 30 frames
    // a second): a picture is hundreds of times the bytes of a frame of sound.
    // The sound does not wait behind them: while the pictures have no place,
    // the Decoder keeps the video packets it reads and goes on decoding the
    // sound, which fills the rest of the queue (half a second at 1.0x). With
    // three, the benchmark's pictures were painted on time at 1.0x on a
    // loaded 2-core machine (in some runs one of 900 gave way); each one more
    // is 1.3 MiB at 1280x720.
    static constexpr int VIDEO_LIMIT = 3;
    // Pictures handed to Paint and alive at once, beyond which a picture is
    // given up (counted in droppedBehind): the one the renderer shows and
    // those on their way to it, which wait in the GUI thread's event queue. While the GUI thread is held up the
    // renderer would only replace them undrawn; left to wait, 0.8 s held up
    // kept 33 MB of pictures (30 a second, 1280x720), and the heap kept the
    // memory for as long as the item played. Four let every picture of the
    // benchmark through at 1.0x, the start's burst included (the device's
    // first fill lets the queued pictures go at once). Never given up: the
    // first picture after a seek (a paused player shows it alone) and the
    // file's last ones (the screen stays on them).
    static constexpr int PICTURES_OUT_LIMIT = 4;

    explicit Player(QObject *parent = nullptr);
    ~Player() override;   // stops the thread and waits for it

    // Decoder thread: stores device and format, waits for a previous run to end,
    // then starts the thread (running and playing) at time-critical priority.
    // With pictures to come, the sound waits for them (see HoldsSound).
    void Start(const QAudioDeviceInfo &device, const QAudioFormat &format, bool withPictures = false);
    // Media time of a queued frame, microseconds; NO_TIME when unknown.
    static constexpr qint64 NO_TIME = INT64_MIN;

    // Decoder thread: appends a frame (owned by the queue from now on); waits
    // while the queue is full; releases the frame when not running. Audio:
    // start and end are the media time the frame covers. Video: start is its
    // time and end the audio time by which it must be shown (else it counts
    // as late); last marks the file's last pictures, never given up for
    // PICTURES_OUT_LIMIT. Frames are released as they came.
    void Push(AVFrame *frame, qint64 start = NO_TIME, qint64 end = NO_TIME, bool last = false);
    // Decoder thread: returns once a picture would be queued without waiting
    // (or the Player stopped), so that a picture is made only when it has a
    // place: none waits outside the queue.
    void AwaitVideoRoom();
    // Decoder thread, before Start: where painted and late frames are counted.
    void SetCounts(FrameCounts *counts) { frameCounts = counts; }
    // Decoder thread: returns when the queue is empty and the frame taken last
    // has been written or released (Paint), or the Player stopped.
    void DrainWait();
    // Any thread: frames in the queue.
    int Count();
    // Any thread: pictures among them.
    int VideoCount();
    // Any thread: media time at the end of the sound written last (Push's
    // end); NO_TIME before any and from a seek's first picture on until more
    // is written. A picture whose end (Push) is before it is late.
    qint64 AudioEnd() const { return audioEnd; }
    // Any thread: releases every queued frame.
    void Clear();
    // Any thread: running false, playing true, wakes every waiter, clears.
    void Stop();
    // Any thread: sets the playing flag; switching it on wakes the thread.
    void SetPlaying(bool on);
    // Any thread: after a seek, discard audio until the next video frame has
    // been shown, and wake the thread even when paused; the sound after it
    // waits for the pictures again (see HoldsSound).
    void SetSkip();
    // Decoder thread: the sound goes to the device without waiting for the
    // pictures (the file's end, or no more pictures to come).
    void ReleaseSound();
    // Any thread: the sound is held back from the device, at an open and after
    // a seek of a file with pictures, until VIDEO_LIMIT pictures have been
    // queued or the queue is full. A decoder with frame threads hands out its
    // first pictures several frames after the sound of their time; the device
    // takes a whole buffer at once at the start, and sound written before a
    // picture has come cannot be placed behind it (the picture comes late).
    bool HoldsSound();

    bool Running();   // any thread
    bool Playing();   // any thread
    // Any thread: bytes written to the device since the last Start.
    qint64 Written() const { return written; }
    // Any thread: device underruns seen by the writer since the last Start
    // (the device reports one when it ran dry before a write).
    int Underruns() const { return underruns; }
    // Any thread: bytes of one device write (a period), 0 before the output opened.
    int PeriodBytes() const { return period; }
    // Any thread: bytes the device buffers, 0 until the output of this Start opened.
    int BufferBytes() const { return bufferBytes; }
    // Any thread: pictures handed to Paint that their receivers have not freed yet.
    int PicturesOut() const { return *picturesOut; }

signals:
    // A video frame is due; the receiver owns the frame and frees it.
    void Paint(AVFrame *frame);
    // The audio output failed: code 4, the QAudio error number.
    void Error(int code, int value, const QString &message);
    // Emitted first on a device failure (connect directly: Player thread).
    void Failing();

protected:
    void run() override;

private:
    bool openOutput();
    void closeOutput();
    struct Entry {
        AVFrame *frame;
        qint64 start, end;   // media time, see Push
        bool last;           // see Push
        bool video() const { return frame->width != 0; }
    };

    Entry takeFrame();
    bool dispatch(const Entry &entry);
    bool playAudio(AVFrame *frame);
    void paint(const Entry &entry);
    bool writePeriods();
    bool deviceFailed() const;
    void fail();
    void clearLocked();
    // With the lock held: waits while the queue has no place for a frame
    // (a picture when video) and the Player runs.
    void waitForRoom(bool video);
    // With the lock held: the frame at the head is sound held back (HoldsSound).
    bool soundWaitsLocked() const;

    std::atomic<bool> running{false};
    std::atomic<bool> playing{true};
    std::atomic<bool> skip{false};
    QAudioFormat format;        // set by Start before the thread runs
    QAudioDeviceInfo device;    // set by Start before the thread runs
    QMutex lock;
    QWaitCondition notEmpty, notFull, resume;
    QQueue<Entry> queue;        // guarded by lock
    int count = 0;              // guarded by lock
    int videoCount = 0;         // guarded by lock: pictures among them
    bool inHand = false;        // guarded by lock: a frame taken from the queue is being written or painted
    bool withPictures = false;  // guarded by lock: set by Start
    int picturesAwaited = 0;    // guarded by lock: pictures still to be queued before the sound goes (HoldsSound)
    std::atomic<qint64> written{0};
    std::atomic<int> underruns{0};
    FrameCounts *frameCounts = nullptr;   // set before Start; counted on the Player thread
    // Counted up by the Player thread as a picture is handed out and down by
    // whichever thread frees it, possibly after this Player is gone.
    std::shared_ptr<std::atomic<int>> picturesOut = std::make_shared<std::atomic<int>>(0);
    std::atomic<qint64> audioEnd{NO_TIME};  // written by the Player thread: see AudioEnd

    // Player thread only, between the start and the end of run.
    QAudioOutput *output = nullptr;
    QIODevice *io = nullptr;
    AVFifo *fifo = nullptr;
    quint8 *chunk = nullptr;
    std::atomic<int> period{0};
    std::atomic<int> bufferBytes{0};
    int bytesPerFrame = 0;
};
