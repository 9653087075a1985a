#include "media/MediaReader.h"

#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/Player.h"
#include "shell/Config.h"

#include <QMutexLocker>
#include <QtEndian>

namespace {
// One MiB, the unit of the pcache setting.
constexpr qint64 MIB = 1048576;
// The containers the courses use: the MP4/MOV family, Matroska/WebM and MP3
// (names as FFmpeg's demuxers call themselves). Playlists, manifests, concat
// scripts and the like would make FFmpeg read other files or addresses.
const char *const COURSE_FORMATS = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mp3";
// No protocol at all: the demuxer reads only through our callbacks.
const char *const NO_PROTOCOLS = "none";
// An MP4's top-level boxes before its media data lie within this many bytes.
constexpr qint64 HEAD_SCAN = 4096;

// Any file or address a demuxer would open besides the media file itself.
int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}
} // namespace

MediaReader::MediaReader(Decoder *decoder) : decoder(decoder) {}

MediaReader::~MediaReader()
{
    Free();
}

AVIOContext *MediaReader::Create()
{
    Free();
    readPosition = 0;
    pending.reset();
    interrupted = false;
    auto *buffer = static_cast<unsigned char *>(av_malloc(IO_BUFFER));
    if (buffer)
        io = avio_alloc_context(buffer, IO_BUFFER, 0, this, ReadPacket, nullptr, SeekPacket);
    if (!io) {
        av_free(buffer);
        throw EX(EX::IO_ALLOC);
    }
    return io;
}

void MediaReader::Attach(AVFormatContext *format)
{
    format->pb = Create();
    format->io_open = refuseNestedOpen;
    av_freep(&format->format_whitelist);
    av_freep(&format->protocol_whitelist);
    format->format_whitelist = av_strdup(COURSE_FORMATS);
    format->protocol_whitelist = av_strdup(NO_PROTOCOLS);
    if (!format->format_whitelist || !format->protocol_whitelist)
        throw EX(EX::FORMAT_ALLOC);
}

void MediaReader::Free()
{
    if (!io)
        return;
    av_freep(&io->buffer);
    avio_context_free(&io);
}

void MediaReader::Rearm()
{
    if (!io)
        return;
    io->eof_reached = 0;
    io->error = 0;
}

void MediaReader::Rethrow()
{
    if (!pending)
        return;
    const EX ex = *pending;
    pending.reset();
    throw ex;
}

int MediaReader::ReadPacket(void *opaque, uint8_t *buf, int len)
{
    auto *self = static_cast<MediaReader *>(opaque);
    try {
        return self->read(buf, len);
    } catch (const EX &ex) {
        self->pending = ex;
        return AVERROR_EXIT;
    }
}

int64_t MediaReader::SeekPacket(void *opaque, int64_t offset, int whence)
{
    return static_cast<MediaReader *>(opaque)->seek(offset, whence);
}

int64_t MediaReader::seek(int64_t offset, int whence)
{
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return decoder->mediaSize > 0 ? decoder->mediaSize : AVERROR(ENOSYS);
    if (whence == SEEK_CUR)
        offset += readPosition;
    else if (whence == SEEK_END)
        offset += decoder->mediaSize;
    if (offset < 0)
        return AVERROR(EINVAL);
    readPosition = offset;
    return 0;
}

int MediaReader::read(uint8_t *buf, int len)
{
    Downloader *fetch = decoder->downloader;
    while (true) {
        if (decoder->abort)
            throw EX(EX::ABORTED);
        // A file that can no longer be written (no room, removed with its
        // folder, cut) is not read on: the item cannot complete, and the user
        // learns why now rather than when the bytes held run out.
        if (fetch->ErrorCode() == Downloader::WriteFailed)
            throw EX(Downloader::WriteFailed, fetch->ErrorValue(), fetch->Message());
        const qint64 held = fetch->Offset();
        // A complete file is read straight through: no wait, no Loading at its end.
        if (held < decoder->mediaSize && held - readPosition < IO_BUFFER
            && !(firstPictureQueued() ? bufferAhead() : waitAhead())) {
            interrupted = true;
            return AVERROR(EAGAIN);
        }
        const qint64 n = readHeld(buf, len);
        if (n > 0) {
            readPosition += n;
            return int(n);
        }
        // Nothing where the file held bytes: it was cut or emptied from
        // outside. Waiting would spin (the bytes count as held), and an end
        // there would cut the media short.
        if (readPosition < qMin(fetch->Offset(), decoder->mediaSize))
            throw EX(EX::FILE_READ, QFileDevice::ReadError);
        // Nothing at the read position although the file is not complete:
        // wait for the bytes instead of reporting the end of the media.
        if (fetch->Offset() >= decoder->mediaSize)
            return AVERROR_EOF;
    }
}

qint64 MediaReader::readHeld(uint8_t *buf, int len)
{
    QMutexLocker lock(&decoder->downloader->fileLock);
    QFile &file = decoder->file;
    if (!file.seek(readPosition))
        throw EX(EX::FILE_READ, file.error());
    const qint64 n = file.read(reinterpret_cast<char *>(buf), len);
    if (n < 0)
        throw EX(EX::FILE_READ, file.error());
    return n;
}

// The open and the first picture read the file as it comes: the container's
// index and the first frames are a small part of the buffer, and the picture
// is on screen while the rest arrives. From the first picture on (the open,
// for media without video) a read that runs short buffers as bufferAhead says.
bool MediaReader::firstPictureQueued() const
{
    return decoder->opened && (!decoder->videoCodec || decoder->firstQueued);
}

// Waits for one I/O buffer beyond the read position (or the rest of the file):
// never less, so a slow line is not read a few bytes at a time. False when a
// seek interrupted the wait.
bool MediaReader::waitAhead()
{
    Downloader *fetch = decoder->downloader;
    const bool opening = !decoder->opened;
    const qint64 target = readPosition + qMin<qint64>(IO_BUFFER, decoder->mediaSize - readPosition);
    bool waited = false;
    while (fetch->Offset() < target) {
        if (decoder->abort)
            throw EX(EX::ABORTED);
        if (decoder->seekPending)
            break;
        if (fetch->ErrorCode() != 0)
            throw EX(fetch->ErrorCode(), fetch->ErrorValue(), fetch->Message());
        const qint64 held = fetch->Offset();
        const double progress = opening ? openProgress(held, target)
                                        : double(held - readPosition) / double(target - readPosition);
        emit decoder->Loading(progress, fetch->Message());
        waited = true;
        QThread::msleep(Decoder::POLL_MS);
    }
    // While the media opens the pane stays until Started: the open may wait again.
    if (waited && !opening)
        emit decoder->Loading(1.0, QString());
    return !decoder->seekPending;
}

// Waits for a whole pcache worth of data beyond the read position (or the rest
// of the file). False when a seek interrupted the wait.
bool MediaReader::bufferAhead()
{
    Downloader *fetch = decoder->downloader;
    const bool opening = !decoder->opened;
    // What was read plays out before the wait: the pictures kept while the
    // sound was read ahead of them first take their places in the queue.
    decoder->decodeBacklog(true);
    decoder->player->DrainWait();
    const qint64 base = fetch->Offset();
    const qint64 remaining = decoder->mediaSize - base;
    const qint64 want = CONFIG->pcache * MIB + qMax<qint64>(readPosition - base, 0);
    const qint64 target = qMin(remaining, want);
    while (true) {
        if (decoder->abort)
            throw EX(EX::ABORTED);
        if (decoder->seekPending)
            break;
        const qint64 got = fetch->Offset() - base;
        if (got >= target)
            break;
        if (fetch->ErrorCode() != 0)
            throw EX(fetch->ErrorCode(), fetch->ErrorValue(), fetch->Message());
        const double progress = opening ? openProgress(base + got, base + target) : double(got) / double(target);
        emit decoder->Loading(progress, fetch->Message());
        QThread::msleep(Decoder::POLL_MS);
    }
    // While the media opens the pane stays until Started: the open may wait again.
    if (!opening)
        emit decoder->Loading(1.0, QString());
    return !decoder->seekPending;
}

// While the media opens, its waits show one progress that only grows: the
// share of the bytes the open needs, from byte 0. An MP4 whose index follows
// its media data needs the whole file; otherwise the open needs what its
// waits so far asked for.
double MediaReader::openProgress(qint64 held, qint64 waitEnd)
{
    const qint64 end = indexAfterMedia(held) == 1 ? decoder->mediaSize : waitEnd;
    openNeed = qMax(openNeed, end);
    if (openNeed > 0)
        openShown = qMax(openShown, double(held) / double(openNeed));
    return openShown;
}

// 1 when the file is an MP4 whose media data come before its index (so the
// demuxer reads the file's end before anything plays), 0 when not, -1 while
// too few bytes are held to tell.
int MediaReader::indexAfterMedia(qint64 held)
{
    if (mp4Layout >= 0)
        return mp4Layout;
    QByteArray head;
    {
        QMutexLocker lock(&decoder->downloader->fileLock);
        QFile &file = decoder->file;
        if (file.seek(0))
            head = file.read(qMin(held, HEAD_SCAN));
    }
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    qint64 pos = 0;
    while (pos + 16 <= head.size()) {
        const QByteArray type = head.mid(int(pos) + 4, 4);
        quint64 boxSize = qFromBigEndian<quint32>(bytes + pos);
        if (boxSize == 1)
            boxSize = qFromBigEndian<quint64>(bytes + pos + 8);
        if ((pos == 0 && type != "ftyp") || type == "moov" || boxSize < 8)
            return mp4Layout = 0;
        if (type == "mdat")
            return mp4Layout = 1;
        pos += qint64(qMin<quint64>(boxSize, quint64(HEAD_SCAN)));
    }
    if (head.size() >= HEAD_SCAN || held >= decoder->mediaSize)
        mp4Layout = 0;
    return mp4Layout;
}

void MediaReader::Reset()
{
    openNeed = 0;
    openShown = 0;
    mp4Layout = -1;
    QMutexLocker lock(&progressLock);
    index.clear();
    indexCursor = 0;
    duration = 0;
    hasIndex = false;
    sourceCount = -1;
}

void MediaReader::RefreshIndex(AVStream *stream, int durationSeconds)
{
    const int count = stream ? avformat_index_get_entries_count(stream) : 0;
    if (count != sourceCount) {
        QVector<Entry> copy;
        copy.reserve(count);
        const AVRational tb = stream ? stream->time_base : AVRational{1, 1};
        for (int i = 0; i < count; ++i) {
            const AVIndexEntry *e = avformat_index_get_entry(stream, i);
            copy.append({e->pos, tb.den ? qint64(tb.num) * e->timestamp / tb.den : 0});
        }
        QMutexLocker lock(&progressLock);
        index.swap(copy);
        indexCursor = 0;
        sourceCount = count;
    }
    {
        QMutexLocker lock(&progressLock);
        duration = durationSeconds;
        hasIndex = true;
    }
    UpdateProgress();
}

void MediaReader::UpdateProgress()
{
    QMutexLocker lock(&progressLock);
    if (!hasIndex)
        return;
    const qint64 held = decoder->downloader->Offset();
    const qint64 size = decoder->mediaSize;
    const int value = held < size ? secondsAt(held, size) : duration;
    if (value > decoder->downloadedSeconds) {
        decoder->downloadedSeconds = value;
        emit decoder->Downloading(value);
    }
}

// Seconds of media before the first index entry that lies at or beyond held.
// An index that ends before held (a container whose index is built while it is
// read, such as WebM with its cues at the end) cannot tell: the share of the
// bytes held then estimates the share of the duration, never less than the
// last entry. Taking the whole duration there would open every seek.
int MediaReader::secondsAt(qint64 held, qint64 size)
{
    for (int k = indexCursor; k < index.size(); ++k) {
        if (index[k].pos < held)
            continue;
        if (k == 0)
            return 0;
        indexCursor = k - 1;
        return int(index[k - 1].seconds);
    }
    const qint64 last = index.isEmpty() ? 0 : index.last().seconds;
    const qint64 share = size > 0 ? qint64(duration) * held / size : 0;
    return int(qMax(last, share));
}
