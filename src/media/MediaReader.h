#pragma once
// The demuxer's view of the growing media file: FFmpeg I/O callbacks that read
// what the file holds and wait (reporting Loading) while bytes are missing, and
// the figure of seconds downloaded. Owned by the Decoder thread; the progress
// figure is also updated from the fetch thread after each written chunk.

#include "media/EX.h"

#include <QMutex>
#include <QVector>
#include <atomic>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
}

class Decoder;

class MediaReader
{
public:
    // Size of the I/O buffer; the reader also waits for data when less than
    // this is held ahead of the read position: for this much while the media
    // opens and its first picture is decoded, for a pcache worth after that.
    static constexpr int IO_BUFFER = 131072;

    explicit MediaReader(Decoder *decoder);
    ~MediaReader();

    // Decoder thread: a fresh I/O context reading from byte 0 (EX 601).
    AVIOContext *Create();
    // Decoder thread: gives the demuxer a fresh I/O context (EX 601) and keeps
    // it to the containers the courses use, reading nothing but that context:
    // no other format, no protocol, no nested open (EX 600 when out of memory).
    void Attach(AVFormatContext *format);
    // Decoder thread: frees the I/O buffer and context.
    void Free();
    // Decoder thread: forget the pending end-of-file or error of an interrupted read.
    void Rearm();
    // Decoder thread: after an FFmpeg call that read through the callbacks,
    // throws the EX a callback raised (the callbacks never throw through
    // FFmpeg's C frames; they park the exception and make FFmpeg return).
    void Rethrow();
    // Decoder thread: true (once) when a read gave way to a pending seek.
    bool TakeInterrupted() { return interrupted.exchange(false); }
    // Decoder thread: whether a read gave way to a pending seek (not taken yet).
    bool Interrupted() const { return interrupted; }

    // Decoder thread: copies the seek index of the stream that measures progress
    // (the audio stream, else the video stream) when it changed, then updates.
    void RefreshIndex(AVStream *stream, int durationSeconds);
    // Any thread: recomputes the seconds downloaded for the bytes held; emits
    // Downloading through the Decoder when the figure grew.
    void UpdateProgress();
    // Decoder thread, at each open: no index, no figure.
    void Reset();

    // FFmpeg callbacks; opaque is this reader. Decoder thread.
    static int ReadPacket(void *opaque, uint8_t *buf, int len);
    static int64_t SeekPacket(void *opaque, int64_t offset, int whence);

private:
    struct Entry {
        qint64 pos;
        qint64 seconds;
    };

    int read(uint8_t *buf, int len);
    qint64 readHeld(uint8_t *buf, int len);
    int64_t seek(int64_t offset, int whence);
    bool firstPictureQueued() const;
    bool waitAhead();
    bool bufferAhead();
    double openProgress(qint64 held, qint64 waitEnd);
    int indexAfterMedia(qint64 held);
    int secondsAt(qint64 held, qint64 size);

    Decoder *decoder;
    AVIOContext *io = nullptr;
    std::optional<EX> pending;   // Decoder thread: raised inside a callback
    std::atomic<bool> interrupted{false};
    std::atomic<qint64> readPosition{0};
    // Decoder thread, per open: the loading progress shown while the media opens.
    qint64 openNeed = 0;      // bytes the open is known to need, from byte 0
    double openShown = 0;     // largest progress shown so far
    int mp4Layout = -1;       // indexAfterMedia's answer once known, -1 before

    QMutex progressLock;   // makes the two threads' progress updates exclusive
    QVector<Entry> index;  // guarded by progressLock
    int indexCursor = 0;   // guarded by progressLock
    int duration = 0;      // guarded by progressLock; whole seconds
    bool hasIndex = false; // guarded by progressLock
    int sourceCount = -1;  // Decoder thread: entries of the stream last copied
};
