#include "media/Player.h"

#include "media/AudioChoice.h"
#include "media/Decoder.h"
#include "media/EX.h"
#include "shell/Logging.h"

#include <QAudioOutput>
#include <QMutexLocker>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/fifo.h>
#include <libavutil/mem.h>
}

namespace {

// The device buffer holds 1/10 s of sound: a pause silences within 100 ms.
constexpr int BUFFER_PER_SECOND = 10;
// Poll for free device space well within one 20 ms period.
constexpr int FREE_SPACE_POLL_MS = 3;
// Period used when the device reports none: 1/50 s, the usual server period.
constexpr int FALLBACK_PERIODS_PER_SECOND = 50;

// Tags a picture handed out: the tag's buffer goes with the picture's last
// reference, and counts it back in then. A picture that could not be tagged
// goes out uncounted.
using OutCount = std::shared_ptr<std::atomic<int>>;

void countBackIn(void *, uint8_t *data)
{
    auto *count = reinterpret_cast<OutCount *>(data);
    **count -= 1;
    delete count;
}

void tagHandedOut(AVFrame *picture, const OutCount &out)
{
    // The tag holds its own shared pointer, so the counter outlives the player while a picture is
    // still held elsewhere. It is atomic because the last reference may go on another thread.
    auto *count = new OutCount(out);
    AVBufferRef *tag = av_buffer_create(reinterpret_cast<uint8_t *>(count), sizeof(*count), countBackIn, nullptr, 0);
    if (!tag) {
        delete count;
        return;
    }
    av_buffer_unref(&picture->opaque_ref);
    picture->opaque_ref = tag;
    **count += 1;
}

} // namespace

Player::Player(QObject *parent) : QThread(parent)
{
}

Player::~Player()
{
    // A QThread must not be destroyed while it runs; Stop wakes a blocked run so that the wait can
    // end.
    Stop();
    wait();
}

void Player::Start(const QAudioDeviceInfo &newDevice, const QAudioFormat &newFormat, bool pictures)
{
    wait();   // the previous media's run ends first
    device = newDevice;
    format = newFormat;
    written = 0;
    underruns = 0;
    bufferBytes = 0;
    audioEnd = NO_TIME;
    {
        QMutexLocker locker(&lock);
        running = true;
        playing = true;
        skip = false;
        withPictures = pictures;
        picturesAwaited = pictures ? VIDEO_LIMIT : 0;
    }
    start(QThread::TimeCriticalPriority);
}

void Player::Push(AVFrame *frame, qint64 start, qint64 end, bool last)
{
    const Entry entry{frame, start, end, last};
    QMutexLocker locker(&lock);
    waitForRoom(entry.video());
    if (running) {
        int at = queue.size();
        if (entry.video() && start != NO_TIME) {
            while (at > 0 && !queue[at - 1].video() && queue[at - 1].start != NO_TIME
                   && queue[at - 1].start >= start)
                --at;
        }
        queue.insert(at, entry);
        ++count;
        videoCount += entry.video();
        if (entry.video() && picturesAwaited > 0)
            --picturesAwaited;
        if (count >= QUEUE_LIMIT)
            picturesAwaited = 0;   // else the Decoder would wait for a place forever
    } else {
        av_frame_free(&frame);
    }
    notEmpty.wakeOne();
}

void Player::AwaitVideoRoom()
{
    QMutexLocker locker(&lock);
    waitForRoom(true);
}

void Player::waitForRoom(bool video)
{
    while ((count >= QUEUE_LIMIT || (video && videoCount >= VIDEO_LIMIT)) && running)
        notFull.wait(&lock);
}

void Player::DrainWait()
{
    for (;;) {
        {
            QMutexLocker locker(&lock);
            // inHand covers an entry from its dequeue to the end of its dispatch, when the count
            // may already be zero. The device can still be sounding when this returns.
            if ((count == 0 && !inHand) || !running)
                return;
        }
        QThread::msleep(Decoder::POLL_MS);
    }
}

int Player::Count()
{
    QMutexLocker locker(&lock);
    return count;
}

int Player::VideoCount()
{
    QMutexLocker locker(&lock);
    return videoCount;
}

void Player::Clear()
{
    QMutexLocker locker(&lock);
    clearLocked();
}

void Player::clearLocked()
{
    while (!queue.isEmpty()) {
        AVFrame *frame = queue.dequeue().frame;
        av_frame_free(&frame);
    }
    count = 0;
    videoCount = 0;
    notFull.wakeOne();
}

void Player::Stop()
{
    QMutexLocker locker(&lock);
    running = false;
    playing = true;
    notFull.wakeOne();
    resume.wakeOne();
    notEmpty.wakeOne();
    clearLocked();
}

void Player::SetPlaying(bool on)
{
    QMutexLocker locker(&lock);
    playing = on;
    if (on)
        resume.wakeOne();
}

void Player::SetSkip()
{
    QMutexLocker locker(&lock);
    skip = true;
    picturesAwaited = withPictures ? VIDEO_LIMIT : 0;
    resume.wakeOne();
    notEmpty.wakeOne();
}

void Player::ReleaseSound()
{
    QMutexLocker locker(&lock);
    picturesAwaited = 0;
    notEmpty.wakeOne();
}

bool Player::HoldsSound()
{
    QMutexLocker locker(&lock);
    return picturesAwaited > 0;
}

bool Player::soundWaitsLocked() const
{
    return picturesAwaited > 0 && !skip && !queue.isEmpty() && !queue.head().video();
}

bool Player::Running()
{
    QMutexLocker locker(&lock);
    return running;
}

bool Player::Playing()
{
    QMutexLocker locker(&lock);
    return playing;
}

void Player::run()
{
    // skip was cleared by Start: a seek may set it before the output is open.
    if (!openOutput()) {
        fail();
    } else {
        while (running) {
            const Entry entry = takeFrame();
            const bool ok = !entry.frame || dispatch(entry);
            {
                QMutexLocker locker(&lock);
                inHand = false;
            }
            if (!ok) {
                fail();
                break;
            }
        }
    }
    closeOutput();
}

Player::Entry Player::takeFrame()
{
    QMutexLocker locker(&lock);
    while (!playing && !skip && running)
        resume.wait(&lock);
    if ((queue.isEmpty() || soundWaitsLocked()) && running)
        notEmpty.wait(&lock);
    // A pause that came while waiting for a frame holds too.
    if (queue.isEmpty() || soundWaitsLocked() || !running || (!playing && !skip))
        return Entry{nullptr, NO_TIME, NO_TIME, false};
    const Entry entry = queue.dequeue();
    --count;
    videoCount -= entry.video();
    inHand = true;
    notFull.wakeOne();
    return entry;
}

bool Player::dispatch(const Entry &entry)
{
    AVFrame *frame = entry.frame;
    if (entry.video()) {   // its audio has been written
        if (skip)
            audioEnd = NO_TIME;   // the audio written before a seek says nothing
        paint(entry);
        // Cleared after paint, which reads it to exempt the first picture after a seek from the
        // limit on pictures handed out.
        skip = false;
        return true;
    }
    if (skip) {
        av_frame_free(&frame);
        return true;
    }
    if (entry.end != NO_TIME)
        audioEnd = entry.end;
    return playAudio(frame);
}

void Player::paint(const Entry &entry)
{
    AVFrame *frame = entry.frame;
    if (!entry.last && !skip && *picturesOut >= PICTURES_OUT_LIMIT) {
        if (frameCounts)
            frameCounts->droppedBehind += 1;
        av_frame_free(&frame);
        return;
    }
    tagHandedOut(frame, picturesOut);
    if (frameCounts) {
        frameCounts->painted += 1;
        // A picture ending at 80 is late once sound up to 100 has been written, but not when that
        // sound ends at 80.
        if (entry.end != NO_TIME && audioEnd != NO_TIME && audioEnd > entry.end)
            frameCounts->late += 1;
    }
    emit Paint(frame);
}

bool Player::openOutput()
{
    {
        QMutexLocker locker(&AudioChoice::DeviceLock());
        output = new QAudioOutput(device, format);
    }
    bytesPerFrame = format.bytesPerFrame();
    // At 48000 Hz and 4 bytes per frame this asks for 19200 bytes. It must precede start; the size
    // the device really took is read back afterwards.
    output->setBufferSize(bytesPerFrame * format.sampleRate() / BUFFER_PER_SECOND);
    io = output->start();
    // Some devices start with a non-null I/O device and an error all the same.
    if (!io || deviceFailed())
        return false;
    bufferBytes = output->bufferSize();
    period = output->periodSize();
    if (period <= 0)
        period = bytesPerFrame * (format.sampleRate() / FALLBACK_PERIODS_PER_SECOND);
    fifo = av_fifo_alloc2(2 * size_t(output->bufferSize()), 1, 0);
    chunk = static_cast<quint8 *>(av_malloc(period));
    return fifo && chunk && period > 0;
}

void Player::closeOutput()
{
    // Also runs after a failed open, as these calls accept null. The I/O device belongs to the
    // output, so its pointer is just cleared.
    av_fifo_freep2(&fifo);
    av_freep(&chunk);
    delete output;
    output = nullptr;
    io = nullptr;
}

bool Player::deviceFailed() const
{
    const QAudio::Error e = output->error();
    return e != QAudio::NoError && e != QAudio::UnderrunError;
}

bool Player::playAudio(AVFrame *frame)
{
    if (deviceFailed()) {
        av_frame_free(&frame);
        return false;
    }
    const size_t bytes = size_t(bytesPerFrame) * size_t(frame->nb_samples);
    const size_t room = av_fifo_can_write(fifo);
    // A frame larger than the room grows the FIFO: no sound is dropped.
    if (room >= bytes || av_fifo_grow2(fifo, bytes - room) >= 0)
        av_fifo_write(fifo, frame->data[0], bytes);
    av_frame_free(&frame);
    return writePeriods();
}

bool Player::writePeriods()
{
    // Whole periods go out and the rest waits for the next frame: with a period of 3840, a frame
    // of 4096 bytes leaves 256.
    while (av_fifo_can_read(fifo) >= size_t(period)) {
        av_fifo_read(fifo, chunk, period);
        while (output->bytesFree() < period) {
            // A stop while waiting returns true, because it is no device failure and must not
            // raise Error.
            if (!running)
                return true;
            if (deviceFailed())
                return false;
            QThread::msleep(FREE_SPACE_POLL_MS);
        }
        if (output->error() == QAudio::UnderrunError)
            ++underruns;   // the device ran dry before this write
        io->write(reinterpret_cast<const char *>(chunk), period);
        written += period;
    }
    return true;
}

void Player::fail()
{
    // Read while the output still exists, since closeOutput deletes it after this returns. Stop
    // does not wait for the thread, so the thread itself can call it here.
    const int value = output ? int(output->error()) : int(QAudio::OpenError);
    emit Failing();
    Stop();
    emit Error(EX::AUDIO_OUTPUT, value, QString());
}
