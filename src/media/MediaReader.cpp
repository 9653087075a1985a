#include "media/MediaReader.h"

#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/Player.h"
#include "shell/Config.h"

#include <QMutexLocker>

namespace {
// One MiB, the unit of the pcache setting.
constexpr qint64 MIB = 1048576;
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
        throw EX(601);
    }
    return io;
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
            throw EX(0);
        const qint64 held = fetch->Offset();
        // A complete file is read straight through: no wait, no Loading at its end.
        if (held < decoder->mediaSize && held - readPosition < IO_BUFFER && !bufferAhead()) {
            interrupted = true;
            return AVERROR(EAGAIN);
        }
        const qint64 n = readHeld(buf, len);
        if (n > 0) {
            readPosition += n;
            return int(n);
        }
        // Nothing at the read position although the file is not complete: the
        // fetch started the file over (HTTP 500). Wait for the bytes again
        // instead of reporting the end of the media.
        if (fetch->Offset() >= decoder->mediaSize)
            return AVERROR_EOF;
    }
}

qint64 MediaReader::readHeld(uint8_t *buf, int len)
{
    QMutexLocker lock(&decoder->downloader->fileLock);
    QFile &file = decoder->file;
    if (!file.seek(readPosition))
        throw EX(12, file.error());
    const qint64 n = file.read(reinterpret_cast<char *>(buf), len);
    if (n < 0)
        throw EX(12, file.error());
    return n;
}

// Waits for a whole pcache worth of data beyond the read position (or the rest
// of the file). False when a seek interrupted the wait.
bool MediaReader::bufferAhead()
{
    Downloader *fetch = decoder->downloader;
    decoder->player->DrainWait();
    const qint64 base = fetch->Offset();
    const qint64 remaining = decoder->mediaSize - base;
    const qint64 want = CONFIG->pcache * MIB + qMax<qint64>(readPosition - base, 0);
    const qint64 target = qMin(remaining, want);
    while (true) {
        if (decoder->abort)
            throw EX(0);
        if (decoder->seekPending)
            break;
        const qint64 got = fetch->Offset() - base;
        if (got >= target)
            break;
        if (fetch->ErrorCode() != 0)
            throw EX(fetch->ErrorCode(), decoder->file.error());
        emit decoder->Loading(double(got) / double(target), fetch->Message());
        QThread::msleep(POLL_MS);
    }
    emit decoder->Loading(1.0, QString());
    return !decoder->seekPending;
}

void MediaReader::Reset()
{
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
