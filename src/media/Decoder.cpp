#include "media/Decoder.h"

#include "media/AudioChoice.h"
#include "media/AudioGraph.h"
#include "media/Downloader.h"
#include "media/EX.h"
#include "media/FFmpegLog.h"
#include "media/MediaReader.h"
#include "media/Overlay.h"
#include "media/Player.h"
#include "media/ScalerKernels.h"
#include "media/Silence.h"
#include "media/VideoGraph.h"
#include "platform/HeapMapping.h"
#include "shell/Config.h"
#include "shell/MetaRows.h"

#include <QScopeGuard>
#include <QVariant>
#include <cmath>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
}

namespace {
// Most frame threads of the video decoder: each holds frames of its own, and
// beyond the cores they only add memory and delay.
constexpr int MAX_VIDEO_THREADS = 4;
// Cores per frame thread: the filter graph's slice threads, the sound and the
// window share the cores with the decoder. One thread decodes 1080p H.264 at
// about 200 frames a second (4.0x needs 120), and each thread more holds
// frames of its own (about 8 MiB at 1080p).
constexpr int CORES_PER_VIDEO_THREAD = 2;
// Most pixels of a decoded picture: 8K with room to spare. A picture beyond it
// would take hundreds of MiB a frame: a stream that states such a size is
// refused, and one whose pictures grow beyond it later decodes none of them.
constexpr int64_t MAX_VIDEO_PIXELS = int64_t(8192) * 4352;
// Pictures at the start of an item whose blocks are mapped on their own
// (Decoder::mapWhileStarting): about 3 s of a 30 fps video, long after the
// pools have grown and the sound's read-ahead has filled.
constexpr int START_MAPPED_PICTURES = 90;
// The audio decoder is cheap: one thread.
constexpr int AUDIO_THREADS = 1;
// Video gives way when the output queue holds this many frames or fewer.
constexpr int QUEUE_LOW = 3;
// After an open, a seek or the end of a pause (the device played its buffer
// out meanwhile) the device takes its first buffer of sound at once,
// so the queue runs low while nothing is short: video does not give way until
// the device has been handed a buffer of sound and the queue then holds more
// than QUEUE_LOW entries, or for at most this many frames (a decoder slower
// than real time still lets the sound go first).
constexpr int PRIMING_FRAMES = 15;
// Most video packets kept while the pictures have no place, and their most
// bytes: the sound the queue holds covers about half a second at 1.0x and two
// at 4.0x (72 packets at 30 frames a second), so they bound a file whose
// pictures lie far ahead of its sound, and 60 frames a second at 4.0x.
constexpr int BACKLOG_PACKETS = 128;
constexpr qint64 BACKLOG_BYTES = 8 * 1024 * 1024;
// A picture that would be late is still queued when none has been for this
// long (media time over the rate, at least 1.0x).
constexpr double LATE_SHOWN_US = 250000;
// Frame interval assumed when a stream states no frame rate: 25 frames a second.
constexpr double FALLBACK_FRAME_US = 40000;
// A resume position closer than this to the end starts the media from 0.
constexpr int RESUME_TAIL_SECONDS = 30;

// Sample rates above this never carry a half-rate core with spectral band
// replication: an AAC-LC stream above it decodes at the rate its header states.
constexpr int SBR_CORE_MAX_RATE = 24000;
constexpr int AAC_LC = 2;   // MPEG-4 audio object type

// Sends a packet (null: drain) and hands every frame the decoder yields to
// onFrame. A send refused because the decoder is full is retried after its
// frames were taken, so no packet and no frame is lost. True when the packet
// was accepted.
template <typename F>
bool decode(AVCodecContext *codec, const AVPacket *packet, AVFrame *frame, F onFrame)
{
    auto receiveAll = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            onFrame(frame);
            av_frame_unref(frame);
        }
    };
    int r = avcodec_send_packet(codec, packet);
    receiveAll();
    if (r == AVERROR(EAGAIN)) {
        r = avcodec_send_packet(codec, packet);
        receiveAll();
    }
    return r >= 0;
}
} // namespace

// The header of an MP4 file may state everything the engine needs of every
// stream, and the probe that decodes a first frame of each stream
// (avformat_find_stream_info, some 40 ms for 1080p H.264) is then skipped:
// its duration, a size for every video stream (the video graph takes its
// pixel format from the first decoded frame) and, for audio, AAC-LC above
// 24 kHz, whose decoder knows its sample format at once and whose rate and
// channels cannot change with the first frame (a core that SBR or parametric
// stereo doubles says so only in the frames).
bool Decoder::HeaderDescribesStreams(const AVFormatContext *format)
{
    if (format->iformat != av_find_input_format("mp4") || format->duration == AV_NOPTS_VALUE)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        const AVCodecParameters *p = stream->codecpar;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO
            && (p->codec_id == AV_CODEC_ID_NONE || p->width <= 0 || p->height <= 0))
            return false;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO
            && (p->codec_id != AV_CODEC_ID_AAC || p->extradata_size < 2 || (p->extradata[0] >> 3) != AAC_LC
                || p->sample_rate <= SBR_CORE_MAX_RATE || p->ch_layout.nb_channels < 1))
            return false;
    }
    return true;
}

static_assert(Decoder::SEEK_BACK == AVSEEK_FLAG_BACKWARD, "a backward skip is FFmpeg's backward seek");

Decoder::Decoder(QObject *parent) : Engine(parent)
{
    FFmpegLog::Install();
    qRegisterMetaType<AVFrame *>("AVFrame*");
    // Opaque to the engine: copied as a pointer. The content view may have
    // registered the real type already; either serves queued signals.
    if (QMetaType::type("WMedia*") == QMetaType::UnknownType)
        qRegisterMetaType<void *>("WMedia*");
    packet = av_packet_alloc();
    videoFrame = av_frame_alloc();
    audioFrame = av_frame_alloc();
    heldPicture = av_frame_alloc();
    reader = new MediaReader(this);
    overlay = new Overlay;
    overlay->Set(Overlay::Default());
    audioGraph = new AudioGraph;
    videoGraph = new VideoGraph;
    silence = new Silence;
    moveToThread(this);

    player = new Player;
    player->moveToThread(player);
    player->SetCounts(&counts);
    connect(player, &Player::Paint, this, [this](AVFrame *frame) {
        skipping = false;
        emit Paint(frame);
    }, Qt::DirectConnection);
    connect(player, &Player::Failing, this, [this] { abort = true; }, Qt::DirectConnection);
    connect(player, &Player::Error, this, &Decoder::Error, Qt::DirectConnection);

    downloader = new Downloader(this, &file);
    downloader->moveToThread(downloader);
    downloader->start(QThread::InheritPriority);
    QMetaObject::invokeMethod(downloader, &Downloader::CreateManager, Qt::QueuedConnection);

    start(QThread::TimeCriticalPriority);
    // The sound server connection takes tens of milliseconds: made while the
    // window is being built rather than when the first item opens.
    QMetaObject::invokeMethod(this, [] { AudioChoice::WarmUp(); }, Qt::QueuedConnection);
    // Before the first video graph, which an open queued behind it builds.
    QMetaObject::invokeMethod(this, [] { ScalerKernels::Choose(); }, Qt::QueuedConnection);
}

Decoder::~Decoder()
{
    Stop(true);
    downloader->quit();
    downloader->wait();
    delete downloader;
    delete player;
    delete reader;
    delete audioGraph;
    delete videoGraph;
    delete overlay;
    delete silence;
    clearBacklog();
    av_packet_free(&packet);
    av_frame_free(&videoFrame);
    av_frame_free(&audioFrame);
    av_frame_free(&heldPicture);
}

// ---- operations (GUI thread) ----

// The previous item may still be closing on the Decoder thread: the new folder
// and overlay are handed over there, between two open routines. Only what
// needs no decoding is checked here; the images are decoded on the Decoder
// thread, so a large set never stalls the window. A set whose pictures then
// do not decode leaves no overlay image: the next video fails to build its
// graph (617) instead of playing without the publisher's mark.
int Decoder::Prepare(const QString &dir, const QString &pathPrefix, const OverlaySet &set)
{
    const bool accepted = Overlay::Check(set) == 0;
    downloader->SetPathPrefix(pathPrefix);
    QMetaObject::invokeMethod(this, [this, set, accepted, dir] {
        auto *fresh = new Overlay;
        if (accepted && fresh->Set(set) != 0)
            qWarning("the overlay set's pictures do not decode");
        delete overlay;
        overlay = fresh;
        folder.setPath(dir);
    }, Qt::QueuedConnection);
    return accepted ? 0 : -1;
}

void Decoder::Open(const MediaItem &item)
{
    pendingOpens += 1;
    int resume = 0;
    if (CONFIG && CONFIG->pcont) {
        resume = int(MetaRows::resumePosition(item.id));
    }
    const int stopsBefore = stops;
    QMetaObject::invokeMethod(this, [this, item, resume, stopsBefore] {
        if (stops == stopsBefore)
            openRoutine(item, resume);
        else
            emit Playing(PLAYING_OPENED, false);   // every open still announces its turn
        pendingOpens -= 1;
    }, Qt::QueuedConnection);
}

QStringList Decoder::OutputDevices() const
{
    return AudioChoice::OutputDevices();
}

bool Decoder::SetPlaying(int p)
{
    if (abort || (!player->Running() && p == 0))
        return false;
    const bool was = player->Playing();
    const bool on = p == PLAY_TOGGLE ? !was : p != PLAY_PAUSE;
    if (on && !was)
        resumed = true;
    player->SetPlaying(on);
    return on;
}

void Decoder::Seek(int seconds, int flags)
{
    if (seekPending || !opened)
        return;
    seekTarget = seconds;
    if (seconds > downloadedSeconds)
        return;
    seekFlags = flags;
    seekPending = true;
    player->Clear();
}

void Decoder::SetRate(double r)
{
    rate = r;
    rateChanged = true;
}

void Decoder::SetGain(double g)
{
    gain = g;
    gainChanged = true;
}

void Decoder::SetSize(QSize s)
{
    videoWidth = s.width();
    videoHeight = s.height();
    sizeChanged = true;
}

void Decoder::ApplyVideoSettings()
{
    outputChanged = true;
}

void Decoder::Stop(bool wait)
{
    stops += 1;
    abort = true;
    player->Stop();
    if (wait && isRunning()) {
        quit();
        QThread::wait();
    }
}

void Decoder::UpdateProgress()
{
    reader->UpdateProgress();
}

int Decoder::VideoThreads()
{
    return qBound(1, av_cpu_count() / CORES_PER_VIDEO_THREAD, MAX_VIDEO_THREADS);
}

bool Decoder::DropFrame(double n, double rate, int queued, bool skip)
{
    if (n <= 0)
        return false;
    return std::fmod(n + 1, rate) >= 1 || (queued <= QUEUE_LOW && !skip);
}

// ---- open routine (Decoder thread) ----

void Decoder::openRoutine(const MediaItem &item, int resume)
{
    try {
        resetForOpen();
        readSettings();
        openFile(item);
        startFetch(item);
        if (abort)
            throw EX(EX::ABORTED);
        openDemuxer();
        openStreams();
        if (abort)
            throw EX(EX::ABORTED);
        opened = true;
        emit Started(item.row, videoCodec ? videoCodec->width : 0, videoCodec ? videoCodec->height : 0);
        reader->RefreshIndex(progressStream(), duration);
        applyResume(resume);
        demuxLoop();
    } catch (const EX &ex) {
        if (!abort && ex.code != EX::ABORTED)
            emit Error(ex.code, ex.value, ex.message);
    }
    closeMedia();
}

void Decoder::resetForOpen()
{
    seekPending = false;
    afterSeek = false;
    skipping = false;
    abort = false;
    videoFrames = 0;
    priming = true;
    primingMark = 0;   // the Player counts from its Start
    primingStart = 0;
    resumed = false;
    firstQueued = false;
    lastQueued = Player::NO_TIME;
    audioClock = Player::NO_TIME;
    reader->Reset();
    overlay->Restart();
    silence->Restart();
    downloadedSeconds = -1;
    lastPlayingSecond = -1;
    endReported = false;
    duration = -1;
    counts.Reset();
    emit Playing(PLAYING_OPENED, false);
}

void Decoder::readSettings()
{
    settings = PipelineSettings();
    if (!CONFIG)
        return;
    settings.gpu = CONFIG->vgpu;
    settings.quality = CONFIG->vquality;
    settings.low = CONFIG->vlow;
}

void Decoder::openFile(const MediaItem &item)
{
    const bool low = item.useLow(settings.low);
    mediaSize = item.size[low ? 1 : 0];
    const QString name = QString::fromLatin1(item.id.toHex()) + (low ? "L" : "");
    QMutexLocker lock(&downloader->fileLock);
    file.setFileName(folder.filePath(name + ".lumo"));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw EX(EX::FILE_OPEN, file.error());
}

void Decoder::startFetch(const MediaItem &item)
{
    const bool low = item.useLow(settings.low);
    const QString name = QString::fromLatin1(item.id.toHex()) + (low ? "L" : "");
    if (downloader->Start(name, mediaSize, item.cdn[low ? 1 : 0]))
        return;
    while (!downloader->DataReady()) {
        if (abort || downloader->ErrorCode() != 0)
            throw EX(downloader->ErrorCode(), downloader->ErrorValue(), downloader->Message());
        emit Loading(0, downloader->Message());
        QThread::msleep(POLL_MS);
    }
}

void Decoder::openDemuxer()
{
    format = avformat_alloc_context();
    if (!format)
        throw EX(EX::FORMAT_ALLOC);
    reader->Attach(format);
    int r = avformat_open_input(&format, nullptr, nullptr, nullptr);
    reader->Rethrow();
    if (r < 0)
        throw EX(EX::OPEN_INPUT, r);
    demuxerOpen = true;
    if (!HeaderDescribesStreams(format)) {
        r = avformat_find_stream_info(format, nullptr);
        reader->Rethrow();
        if (r < 0)
            throw EX(EX::STREAM_INFO, r);
    }
    duration = format->duration == AV_NOPTS_VALUE ? 0 : int(format->duration / AV_TIME_BASE);
}

bool Decoder::HasPictures(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return true;
    }
    return false;
}

void Decoder::openStreams()
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (abort)
            throw EX(EX::ABORTED);
        AVStream *stream = format->streams[i];
        // Cover art of an audio file (an attached picture) is a still, not video.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            openVideo(stream);
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            openAudio(stream);
    }
    if (videoCodec && !audioCodec)
        startSilence();
}

// The steps that open the video and the audio decoder alike; the two differ
// in their threads and their codes.
AVCodecContext *Decoder::openCodec(AVStream *stream, int threads, int firstCode)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw EX(firstCode + EX::CODEC_FIND);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    if (!context)
        throw EX(firstCode + EX::CODEC_ALLOC);
    auto fail = [&context](int code, int error) {
        avcodec_free_context(&context);
        return EX(code, error);
    };
    int r = avcodec_parameters_to_context(context, stream->codecpar);
    if (r < 0)
        throw fail(firstCode + EX::CODEC_PARAMETERS, r);
    if (int64_t(context->width) * context->height > MAX_VIDEO_PIXELS)
        throw fail(firstCode + EX::CODEC_PARAMETERS, AVERROR(EINVAL));
    context->max_pixels = MAX_VIDEO_PIXELS;
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    if (threads > 1)
        context->thread_type = FF_THREAD_FRAME;
    r = avcodec_open2(context, codec, nullptr);
    if (r < 0)
        throw fail(firstCode + EX::CODEC_OPEN, r);
    return context;
}

// A later video stream replaces an earlier one.
void Decoder::openVideo(AVStream *stream)
{
    videoGraph->Free();
    avcodec_free_context(&videoCodec);
    videoStream = nullptr;
    videoCodec = openCodec(stream, VideoThreads(), EX::VIDEO_CODEC);
    videoStream = stream;
    const AVRational fps = av_guess_frame_rate(format, stream, nullptr);
    frameInterval = fps.num > 0 && fps.den > 0 ? 1e6 * fps.den / fps.num : FALLBACK_FRAME_US;
    // The graph is built at the first decoded frame, which states the pixel
    // format; a missing mark stops the video before it starts.
    if (!overlay->First())
        throw EX(EX::VOIN_ALLOC);
}

// The graph for the frames that come, with the overlay at its first place.
void Decoder::buildVideoGraph(const AVFrame *first)
{
    videoGraph->Build(first, videoStream->time_base, overlay->First(), QSize(videoWidth, videoHeight),
                      settings.gpu, settings.quality);
    sizeChanged = false;
    mostPicturesHeld = 0;
    mapWhileStarting(first);
}

// The overlay draws on a copy of every picture (the decoder keeps its own as
// a reference): a fresh block the size of a picture, taken in this thread's
// arena and freed after the scaler. While an item starts, the decoder's and
// the graph's pools grow and the sound is read ahead in the same arena, with
// a copy out: a pool block taken then lands above the copy, the next copy no
// longer fits the place the last one left (3 MiB at 1080p) and is taken above
// everything, the old place staying resident. So for the first pictures every
// block from 128 KiB on is mapped on its own, the pools' among them; then the
// copies come from the arena again, where nothing that lasts comes between
// them any more.
void Decoder::mapWhileStarting(const AVFrame *first)
{
    const int bytes = av_image_get_buffer_size(AVPixelFormat(first->format), first->width, first->height, 1);
    pictureBytes = size_t(qMax(0, bytes));
    mapPictures(START_MAPPED_PICTURES);
}

// The next count pictures are made with every block from 128 KiB on mapped on
// its own; queuePicture counts them down.
void Decoder::mapPictures(int count)
{
    mappedPictures = count;
    HeapMapping::mapFrom(HeapMapping::LEAST);
}

// Blocks up to twice a picture come from the arena again: the copies, as
// glibc's own sliding threshold has them once the first copy is freed.
void Decoder::endMapping()
{
    if (mappedPictures == 0)
        return;
    mappedPictures = 0;
    HeapMapping::mapFrom(2 * pictureBytes);
}

// Later, the graph's pool takes a new picture only when more of its pictures
// are out (queued, or with the window) than ever before: that picture, taken
// beside the copy, would move the next copy above it as at the start, so it is
// mapped on its own too (with the copy made meanwhile).
void Decoder::mapIfPoolGrows()
{
    const int held = player->VideoCount() + player->PicturesOut();
    if (mappedPictures > 0 || held < mostPicturesHeld)
        return;
    mostPicturesHeld = held + 1;
    mapPictures(1);
}

// A later audio stream replaces an earlier one (the Player restarts with it).
void Decoder::openAudio(AVStream *stream)
{
    if (audioCodec)
        player->Stop();
    audioGraph->Free();
    avcodec_free_context(&audioCodec);
    audioStream = nullptr;
    audioCodec = openCodec(stream, AUDIO_THREADS, EX::AUDIO_CODEC);
    audioStream = stream;
    const AudioChoice choice = AudioChoice::Choose(audioCodec->ch_layout.nb_channels);
    audioGraph->Build(audioCodec, stream->time_base, rate, gain, choice);
    player->Start(choice.device, choice.format, HasPictures(format));
}

void Decoder::startSilence()
{
    const AudioChoice choice = AudioChoice::Choose(1);
    silence->Setup(choice);
    player->Start(choice.device, choice.format, true);
}

void Decoder::applyResume(int resume)
{
    if (resume < downloadedSeconds && duration - resume > RESUME_TAIL_SECONDS) {
        seekTarget = resume;
        if (resume != 0)
            seekPending = true;
    }
}

void Decoder::closeMedia()
{
    player->Stop();
    downloader->Abort();
    {
        QMutexLocker lock(&downloader->fileLock);
        file.close();
    }
    dropHeldPicture();
    clearBacklog();
    audioStream = nullptr;
    videoStream = nullptr;
    opened = false;
    avcodec_free_context(&audioCodec);
    audioGraph->Free();
    avcodec_free_context(&videoCodec);
    videoGraph->Free();
    endMapping();
    silence->Clear();
    closeDemuxer();
}

// The demuxer never owns the I/O context: it is closed first, then the
// reader frees its buffer and context.
void Decoder::closeDemuxer()
{
    if (format) {
        if (demuxerOpen) {
            avformat_close_input(&format);
        } else {
            format->pb = nullptr;
            avformat_free_context(format);
            format = nullptr;
        }
    }
    demuxerOpen = false;
    reader->Free();
}

AVStream *Decoder::progressStream() const
{
    return audioStream ? audioStream : videoStream;
}

// ---- demux loop (Decoder thread) ----

// A demuxer that finds no point at or after ts (no key frame there, an edit
// list that starts below zero) is asked for the nearest point before it, then
// through the generic file seek. The FFmpeg error of the last try, or 0.
int Decoder::seekStream(AVStream *stream, int64_t ts, int flags)
{
    int r = av_seek_frame(format, stream->index, ts, flags);
    if (r < 0 && !(flags & AVSEEK_FLAG_BACKWARD))
        r = av_seek_frame(format, stream->index, ts, flags | AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(format, stream->index, INT64_MIN, ts, INT64_MAX, flags & AVSEEK_FLAG_ANY);
    return r;
}

void Decoder::demuxLoop()
{
    while (!abort) {
        if (seekPending)
            doSeek();
        applyChanges();
        decodeBacklog(false);
        reader->RefreshIndex(progressStream(), duration);
        av_packet_unref(packet);
        const int r = av_read_frame(format, packet);
        reader->Rethrow();
        if (r < 0) {
            if (abort)
                return;
            // A seek interrupted a wait for data: whatever FFmpeg made of the
            // interrupted read, the pending seek comes next.
            if (reader->TakeInterrupted() || r == AVERROR(EAGAIN))
                continue;
            if (r != AVERROR_EOF)
                throw EX(EX::READ_FRAME, r);
            atEnd();
            continue;
        }
        // A packet read while a seek interrupted a wait for data may be cut
        // short (FFmpeg calls it corrupt); the seek drops whatever it gives, so
        // it is not decoded at all.
        if (seekPending && reader->Interrupted())
            continue;
        if (audioStream && packet->stream_index == audioStream->index) {
            endReported = false;
            audioPacket();
        } else if (videoStream && packet->stream_index == videoStream->index) {
            endReported = false;
            videoPacket();
        }
    }
}

void Decoder::doSeek()
{
    clearBacklog();
    AVStream *stream = videoCodec ? videoStream : audioStream;
    if (stream) {
        const AVRational tb = stream->time_base;
        int64_t ts = tb.num ? int64_t(tb.den) * seekTarget / tb.num : 0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            ts = qMin<int64_t>(ts, stream->duration);
        ts = qMax<int64_t>(ts, 0);
        reader->Rearm();
        const int r = seekStream(stream, ts, videoCodec ? int(seekFlags) : AVSEEK_FLAG_ANY);
        if (r < 0)
            qWarning("seek to second %d failed: %d", int(seekTarget), r);
        if (videoCodec) {
            avcodec_flush_buffers(videoCodec);
            dropHeldPicture();
            player->Clear();
            skipping = true;
            player->SetSkip();
        }
        reader->Rethrow();
        reader->TakeInterrupted();
        if (audioCodec)
            avcodec_flush_buffers(audioCodec);
        // No avformat_flush: av_seek_frame has emptied the demuxer's queues
        // already, and flushing again forgets the timestamp the seek set
        // (MP3 packets then count from 0 again at the new place).
        // No avio_flush here: on a reading context it empties the buffer without
        // moving the position back, so the bytes just buffered by the seek would
        // be skipped (a sequential demuxer then reads past them, or hits the end).
        reader->Rearm();
    }
    videoFrames = 0;
    priming = true;
    primingMark = player->Written();
    primingStart = 0;
    audioClock = Player::NO_TIME;
    lastQueued = Player::NO_TIME;
    silence->Restart();
    seekPending = false;
    afterSeek = true;
}

void Decoder::applyChanges()
{
    // A change that comes before the first frame waits for its graph.
    if (videoGraph->Built() && outputChanged.exchange(false))
        rebuildVideoGraph();
    if (videoGraph->Built() && !videoGraph->Gpu() && sizeChanged.exchange(false))
        videoGraph->SetSize(QSize(videoWidth, videoHeight));
    const bool newRate = rateChanged.exchange(false);
    const bool newGain = gainChanged.exchange(false);
    if (!audioGraph->Built())
        return;
    if (newRate)
        audioGraph->SetTempo(rate);
    if (newGain)
        audioGraph->SetVolume(gain);
}

// The GPU and CPU renderers take frames of different kinds (YUV as decoded,
// or YUV scaled to the renderer with the quality's method): a graph that no
// longer fits the settings is built again, with the overlay where it stood.
void Decoder::rebuildVideoGraph()
{
    const PipelineSettings before = settings;
    readSettings();
    settings.low = before.low;   // the file stays the one opened
    const bool gpu = settings.gpu;
    const int quality = settings.quality;
    if (!videoCodec || !videoStream || (gpu == videoGraph->Gpu() && (gpu || quality == videoGraph->Quality())))
        return;
    const QPoint place = videoGraph->Placed();
    videoGraph->Build(videoCodec, videoStream->time_base, overlay->First(), QSize(videoWidth, videoHeight),
                      gpu, quality);
    videoGraph->Place(place.x(), place.y());
    sizeChanged = false;
    mostPicturesHeld = 0;   // a new graph, a new pool
}

// End of file: the frames still inside the decoders are played, then the
// media stands paused at its start. Reported once: when the demuxer is still
// at its end afterwards (the seek back could not move it), it waits for a seek.
void Decoder::atEnd()
{
    if (!endReported) {
        endReported = true;
        drain();
        player->DrainWait();
        emit Playing(PLAYING_ENDED, false);
        if (!abort && player->Running())
            player->SetPlaying(false);
        if (!seekPending && opened) {
            seekTarget = 0;
            if (downloadedSeconds >= 0) {
                // the key frame at or before 0: media may begin below zero
                seekFlags = AVSEEK_FLAG_BACKWARD;
                seekPending = true;
                player->Clear();
            }
        }
    }
    waitForSeek();
}

// Nothing more to read: sleep until a seek or the end of the media.
void Decoder::waitForSeek()
{
    while (!abort && !seekPending)
        QThread::msleep(POLL_MS);
}

// The last pictures are not given up to let the sound catch up: nothing is
// left to decode after them, and the last one stays on the screen. That holds
// too for a picture given up before the end was known (a decoder without
// delay hands out the last picture with the last packet).
void Decoder::drain()
{
    draining = true;
    const auto done = qScopeGuard([this] { draining = false; });   // also when a frame's handling throws
    player->ReleaseSound();
    decodeBacklog(true);
    if (audioCodec)
        decode(audioCodec, nullptr, audioFrame, [this](AVFrame *f) { audioFrameReady(f); });
    if (videoCodec)
        decode(videoCodec, nullptr, videoFrame, [this](AVFrame *f) { videoFrameReady(f); });
    if (heldPicture->buf[0]) {
        const auto release = qScopeGuard([this] { av_frame_unref(heldPicture); });
        queuePicture(heldPicture);
    }
}

void Decoder::audioPacket()
{
    if (decode(audioCodec, packet, audioFrame, [this](AVFrame *f) { audioFrameReady(f); }))
        reportSecond(packet, audioStream->time_base);
}

// While the queue holds its most pictures, a media with sound keeps the video
// packets it reads and goes on decoding the sound: the sound's lead over the
// device does not shrink with the pictures'. The demux loop decodes the kept
// packets as places for pictures free up.
void Decoder::videoPacket()
{
    if (!audioStream || (backlog.isEmpty() && player->VideoCount() < Player::VIDEO_LIMIT)) {
        decodeVideo(packet);
        return;
    }
    AVPacket *kept = av_packet_alloc();
    if (!kept) {
        // No memory to keep it: the packets go to the decoder in the order
        // they came, waiting for places (a seek or stop discards them all).
        decodeBacklog(true);
        if (backlog.isEmpty())
            decodeVideo(packet);
        return;
    }
    av_packet_move_ref(kept, packet);
    backlogBytes += kept->size;
    backlog.enqueue(kept);
    // Beyond its bounds the backlog is decoded as the packets came: the
    // oldest waits for its place.
    while (!abort && !seekPending && (backlog.size() > BACKLOG_PACKETS || backlogBytes > BACKLOG_BYTES))
        decodeOldest();
}

void Decoder::decodeVideo(const AVPacket *pkt)
{
    if (decode(videoCodec, pkt, videoFrame, [this](AVFrame *f) { videoFrameReady(f); }) && !audioStream)
        reportSecond(pkt, videoStream->time_base);
}

void Decoder::decodeBacklog(bool all)
{
    while (!backlog.isEmpty() && !abort && !seekPending
           && (all || player->VideoCount() < Player::VIDEO_LIMIT))
        decodeOldest();
}

void Decoder::decodeOldest()
{
    AVPacket *oldest = backlog.dequeue();
    backlogBytes -= oldest->size;
    const auto release = qScopeGuard([&oldest] { av_packet_free(&oldest); });
    decodeVideo(oldest);
}

void Decoder::clearBacklog()
{
    while (!backlog.isEmpty()) {
        AVPacket *kept = backlog.dequeue();
        av_packet_free(&kept);
    }
    backlogBytes = 0;
}

void Decoder::reportSecond(const AVPacket *pkt, AVRational timeBase)
{
    if (pkt->pts == AV_NOPTS_VALUE || timeBase.den == 0)
        return;
    const int second = playingSecond(pkt->pts, timeBase);
    if (second == lastPlayingSecond)
        return;
    lastPlayingSecond = second;
    emit Playing(second, afterSeek);
    afterSeek = false;
}

int Decoder::playingSecond(int64_t pts, AVRational timeBase)
{
    // Media may start below zero (an encoder's priming samples, an edit list):
    // those moments are the start, not a marker.
    return int(qMax<int64_t>(0, av_rescale_q_rnd(pts, timeBase, AVRational{1, 1}, AV_ROUND_DOWN)));
}

// Audio leaves the graph with the tempo applied: the media time it covers
// is counted from the first frame after the open or a seek, each output
// sample standing for rate input samples.
void Decoder::audioFrameReady(AVFrame *frame)
{
    if (audioClock == Player::NO_TIME && frame->pts != AV_NOPTS_VALUE)
        audioClock = av_rescale_q(frame->pts, audioStream->time_base, AV_TIME_BASE_Q);
    if (!audioGraph->Feed(frame))
        return;
    while (AVFrame *out = audioGraph->Pull()) {
        const qint64 start = audioClock;
        if (audioClock != Player::NO_TIME && out->sample_rate > 0)
            audioClock += qint64(std::llround(out->nb_samples * 1e6 * rate / out->sample_rate));
        player->Push(out, start, audioClock);
    }
}

// The device has been handed a whole buffer of sound since priming began.
bool Decoder::deviceFed() const
{
    const int buffer = player->BufferBytes();
    return buffer > 0 && player->Written() >= primingMark + buffer;
}

void Decoder::videoFrameReady(AVFrame *frame)
{
    const QList<AVFrame *> fill = silence->Before(frame, videoStream->time_base, rate);
    for (AVFrame *f : fill)
        player->Push(f);
    const double n = videoFrames;
    videoFrames += 1;
    counts.decoded += 1;
    // The sound in the queue keeps the device fed, and video gives way when
    // it runs low, or when the picture would be late (see givesWayLate).
    const int queued = givesWayLate(mediaTime(frame)) ? 0 : player->Count();
    // A pause lets the device play its buffer out, and it takes a whole one
    // at once on the way back, as after an open.
    if (resumed.exchange(false)) {
        priming = true;
        primingMark = player->Written();
        primingStart = n;
    }
    if (priming && (n >= primingStart + PRIMING_FRAMES || (queued > QUEUE_LOW && deviceFed())))
        priming = false;
    if (DropFrame(n, rate, queued, skipping || priming || draining)) {
        if (DropFrame(n, rate, QUEUE_LOW + 1, true))
            counts.droppedRate += 1;
        else
            holdPicture(frame);
        return;
    }
    dropHeldPicture();
    queuePicture(frame);
}

// A picture the queue-low rule gave up in the file's last second is kept until
// a later one is queued or kept in its place: if the file ends first, it is
// its last picture. Earlier ones are dropped at once: a decoded picture kept
// beside the decoder's own makes its pool grow by one for good (3 MiB at
// 1080p), and later pictures come before the end.
void Decoder::holdPicture(const AVFrame *frame)
{
    dropHeldPicture();
    if (!inLastSecond(frame) || av_frame_ref(heldPicture, frame) < 0)
        counts.droppedQueue += 1;
}

// True too when the file's length or the picture's time is unknown.
bool Decoder::inLastSecond(const AVFrame *frame) const
{
    const qint64 at = mediaTime(frame);
    if (format->duration <= 0 || at == Player::NO_TIME)
        return true;
    const qint64 start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    return at >= start + format->duration - AV_TIME_BASE;
}

qint64 Decoder::mediaTime(const AVFrame *frame) const
{
    return frame->pts == AV_NOPTS_VALUE ? Player::NO_TIME
                                        : av_rescale_q(frame->pts, videoStream->time_base, AV_TIME_BASE_Q);
}

// Read ahead of the pictures, the sound can stay plenty while they fall
// behind: a picture that would be late, sound beyond its time written
// already, gives way too, unless none has been queued for a quarter of a
// second (a decoder that cannot keep up at all, at 4.0x on a small machine,
// still shows some).
bool Decoder::givesWayLate(qint64 at) const
{
    const qint64 written = player->AudioEnd();
    if (at == Player::NO_TIME || written == Player::NO_TIME || written <= at + lateMargin())
        return false;
    return lastQueued == Player::NO_TIME
           || at - lastQueued < qint64(std::llround(LATE_SHOWN_US * qMax(1.0, double(rate))));
}

void Decoder::dropHeldPicture()
{
    if (!heldPicture->buf[0])
        return;
    av_frame_unref(heldPicture);
    counts.droppedQueue += 1;
}

// A frame is on time while the audio written before it ends no later than
// one shown frame interval after it (frames that the rate drops widen it).
qint64 Decoder::lateMargin() const
{
    return qint64(std::llround(frameInterval * qMax(1.0, double(rate))));
}

void Decoder::queuePicture(AVFrame *frame)
{
    if (!videoGraph->Built())
        buildVideoGraph(frame);
    player->AwaitVideoRoom();
    mapIfPoolGrows();
    videoGraph->Feed(frame, *overlay);
    const qint64 margin = lateMargin();
    while (AVFrame *out = videoGraph->Pull()) {
        const qint64 at = out->pts == AV_NOPTS_VALUE
                              ? Player::NO_TIME
                              : av_rescale_q(out->pts, videoGraph->OutTimeBase(), AV_TIME_BASE_Q);
        player->Push(out, at, at == Player::NO_TIME ? at : at + margin, draining);
        firstQueued = true;
        lastQueued = at;
    }
    if (mappedPictures > 1)
        mappedPictures -= 1;
    else
        endMapping();   // the last mapped picture, or none left
}
