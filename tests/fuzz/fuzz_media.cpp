// Media files as a CDN (or a damaged disk) delivers them: mutated MP4, WebM
// and MP3 files opened and decoded by the engine's own steps, read through
// its I/O callbacks while the file grows as a download writes it, and
// sometimes shrinks under it (a file cut short while it plays).
// Input: one byte of mode, then the media bytes. Mode bits 0-1: how much is
// held at the open (all, 1/2, 1/8, 4 KiB); bit 2: cut the file to half of what
// is held once it has grown; bit 3: seek to the middle after some packets;
// bits 4-7: the growth per step (512 bytes << n).
// The engine's threads are made once; the audio device is never opened (the
// audio graph is built for a fixed output format).

#include "fuzz/Fuzz.h"

#include "media/AudioChoice.h"
#include "media/AudioGraph.h"
#include "media/Decoder.h"
#include "media/Downloader.h"
#include "media/EX.h"
#include "media/MediaReader.h"
#include "media/Overlay.h"
#include "media/Player.h"
#include "media/Silence.h"

#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {
// Packets read per input: enough to pass the first key frames and a seek.
constexpr int MAX_PACKETS = 300;
// The seek, when asked for, comes after this many packets.
constexpr int SEEK_AFTER = 40;
// Pause between two growth steps of the simulated download.
constexpr int GROW_STEP_US = 200;
const QByteArray ID = QByteArray::fromHex("00112233445566778899aabb");

QTemporaryDir *folder = nullptr;
Decoder *decoder = nullptr;
} // namespace

// Drives the open steps of the Decoder on the calling thread (the Decoder
// thread itself only idles meanwhile).
class MediaFuzz
{
public:
    static void run(const QByteArray &media, quint8 mode);

private:
    static AudioChoice output(int channels);
    static void openAudio(AVStream *stream);
    static void openStreams();
    static void play(quint8 mode);
};

// The output format of a usual sound card, without opening one.
AudioChoice MediaFuzz::output(int channels)
{
    QAudioFormat preferred;
    preferred.setSampleRate(44100);
    preferred.setChannelCount(2);
    preferred.setSampleSize(16);
    preferred.setSampleType(QAudioFormat::SignedInt);
    preferred.setCodec("audio/pcm");
    return AudioChoice::FromPreferred(preferred, channels, 0, 0, QString());
}

void MediaFuzz::openAudio(AVStream *stream)
{
    Decoder &d = *decoder;
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw EX(640);
    d.audioCodec = avcodec_alloc_context3(codec);
    if (!d.audioCodec || avcodec_parameters_to_context(d.audioCodec, stream->codecpar) < 0)
        throw EX(642);
    d.audioCodec->pkt_timebase = stream->time_base;
    d.audioCodec->thread_count = 1;
    if (avcodec_open2(d.audioCodec, codec, nullptr) < 0)
        throw EX(643);
    d.audioStream = stream;
    d.audioGraph->Build(d.audioCodec, stream->time_base, d.rate, d.gain, output(d.audioCodec->ch_layout.nb_channels));
}

// As Decoder::openStreams, with the audio opened as above (no device).
void MediaFuzz::openStreams()
{
    Decoder &d = *decoder;
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        AVStream *stream = d.format->streams[i];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            d.openVideo(stream);
        else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && !d.audioCodec)
            openAudio(stream);
    }
    if (d.videoCodec && !d.audioCodec)
        d.silence->Setup(output(1));
}

// As Decoder::demuxLoop, for a bounded number of packets; the end of the
// file ends it.
void MediaFuzz::play(quint8 mode)
{
    Decoder &d = *decoder;
    d.opened = true;
    d.reader->RefreshIndex(d.progressStream(), d.duration);
    for (int n = 0; n < MAX_PACKETS && !d.abort; ++n) {
        if (n == SEEK_AFTER && (mode & 8)) {
            d.seekTarget = d.duration / 2;
            d.seekFlags = AVSEEK_FLAG_BACKWARD;
            d.seekPending = true;
        }
        if (d.seekPending)
            d.doSeek();
        d.reader->RefreshIndex(d.progressStream(), d.duration);
        av_packet_unref(d.packet);
        const int r = av_read_frame(d.format, d.packet);
        d.reader->Rethrow();
        if (r < 0) {
            if (d.reader->TakeInterrupted() || r == AVERROR(EAGAIN))
                continue;
            if (r != AVERROR_EOF)
                throw EX(706, r);
            d.drain();
            return;
        }
        if (d.audioStream && d.packet->stream_index == d.audioStream->index)
            d.audioPacket();
        else if (d.videoStream && d.packet->stream_index == d.videoStream->index)
            d.videoPacket();
    }
}

void MediaFuzz::run(const QByteArray &media, quint8 mode)
{
    Decoder &d = *decoder;
    Downloader &fetch = *d.downloader;
    const qint64 size = media.size();
    const qint64 shares[] = {size, size / 2, size / 8, qMin<qint64>(size, 4096)};
    const qint64 initial = shares[mode & 3];
    const qint64 step = qint64(512) << (mode >> 4);
    {
        QFile f(QDir(folder->path()).filePath(QString::fromLatin1(ID.toHex()) + ".lumo"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(media.left(int(initial))) != initial)
            qFatal("fuzz: cannot write the media file");
    }
    MediaItem item;
    item.id = ID;
    item.size[0] = size;
    item.cdn[0] = 1;

    d.resetForOpen();
    std::atomic<bool> growing{true};
    std::thread grower;
    try {
        d.openFile(item);
        fetch.error = 0;
        fetch.size = size;
        fetch.offset = initial;
        // The simulated download: appends the next bytes at the offset held,
        // as the fetch thread writes them; with mode bit 2, the file is cut
        // to half of what is held once, halfway through.
        grower = std::thread([&, size, step, initial] {
            bool cut = !(mode & 4);
            while (growing && fetch.offset < size) {
                {
                    QMutexLocker lock(&fetch.fileLock);
                    const qint64 at = fetch.offset;
                    const qint64 n = qMin(step, size - at);
                    if (!d.file.seek(at) || d.file.write(media.constData() + at, n) != n)
                        qFatal("fuzz: cannot grow the media file");
                    fetch.offset = at + n;
                    if (!cut && fetch.offset >= initial + (size - initial) / 2) {
                        d.file.resize(fetch.offset / 2);
                        cut = true;
                    }
                }
                d.UpdateProgress();
                std::this_thread::sleep_for(std::chrono::microseconds(GROW_STEP_US));
            }
        });
        d.openDemuxer();
        openStreams();
        play(mode);
    } catch (const EX &) {
        // Refusals are the expected outcome of most inputs.
    }
    growing = false;
    if (grower.joinable())
        grower.join();
    d.closeMedia();
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::start(argc, argv, true);
    folder = new QTemporaryDir;
    decoder = new Decoder;
    decoder->SetSize(QSize(160, 120));
    decoder->Prepare(folder->path(), QStringLiteral(".cdn.invalid/"), Overlay::Default());
    // The folder and the overlay are handed over on the Decoder thread.
    QMetaObject::invokeMethod(decoder, [] {}, Qt::BlockingQueuedConnection);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    MediaFuzz::run(Fuzz::bytes(data + 1, size - 1), data[0]);
    return 0;
}
