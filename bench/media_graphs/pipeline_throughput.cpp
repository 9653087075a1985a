// Decoding and filtering throughput of the CPU path, as fast as it goes: the
// generated 60-second 1080p30 H.264/AAC file through the engine's decoder
// settings (its frame threads for video, 1 for audio) and its graphs (overlay,
// scale to 1280x720, then rgb32 as the CPU renderer converts; tempo, volume,
// s16 stereo 44.1 kHz), frames freed by the sink; beside ffmpeg doing the same
// decode and filters to its null muxer.
// The engine reads the file with FFmpeg's own file I/O here: the custom reader
// of the streaming fetch has nothing to wait for on a complete file.
//
//   pipeline_throughput [runs]   (default 1; the best run of each is printed)

#include "BenchMedia.h"
#include "media/AudioChoice.h"
#include "media/AudioGraph.h"
#include "media/Decoder.h"
#include "media/EX.h"
#include "media/Overlay.h"
#include "media/ScalerKernels.h"
#include "media/VideoGraph.h"
#include "shell/Config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Both sides scale to this size. It has the 16:9 shape of the 1920x1080 source, so ffmpeg's aspect
// ratio option does not shrink the picture further.
const QSize TARGET(1280, 720);
constexpr double GAIN = 0.5;       // the default gain setting (50 %)

// Result of one run. A negative frames value marks a failed run; for ffmpeg a success is stored as
// 1, so only the engine's value is a real count.
struct Figures {
    double cpu = 0;
    double wall = 0;
    qint64 frames = 0;
};

// Owns the opened file and its two decoders. The FFmpeg free functions accept null pointers, so
// the destructor also cleans up after an open() that stopped halfway.
struct Input {
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr, *audio = nullptr;
    int videoIndex = -1, audioIndex = -1;

    ~Input()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

// Returns an opened decoder that the caller owns, or null when it cannot be opened, because
// avcodec_free_context() resets the pointer. The thread settings must be in place before
// avcodec_open2(), which starts the threads.
AVCodecContext *openDecoder(const AVStream *stream, int threads)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, stream->codecpar);
    ctx->thread_count = threads;
    ctx->thread_type = FF_THREAD_FRAME;
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        avcodec_free_context(&ctx);
    return ctx;
}

// On false the Input may be partly filled; its destructor releases whatever was opened. Both a
// video and an audio stream are required.
bool open(Input &in, const QString &path)
{
    if (avformat_open_input(&in.format, path.toUtf8().constData(), nullptr, nullptr) < 0
        || avformat_find_stream_info(in.format, nullptr) < 0)
        return false;
    in.videoIndex = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    in.audioIndex = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (in.videoIndex < 0 || in.audioIndex < 0)
        return false;
    in.video = openDecoder(in.format->streams[in.videoIndex], Decoder::VideoThreads());
    in.audio = openDecoder(in.format->streams[in.audioIndex], 1);
    return in.video && in.audio;
}

// Receives every frame the decoder holds and passes it on.
template <typename Use> void receive(AVCodecContext *codec, AVFrame *frame, Use use)
{
    // Ends when the decoder wants more input, has been drained or reports an error. With frame
    // threads one packet may yield no frame at first and later packets release the delayed ones.
    while (avcodec_receive_frame(codec, frame) >= 0) {
        use(frame);
        av_frame_unref(frame);
    }
}

// Runs the whole file through decoders and graphs on the calling thread and returns the number of
// video frames that came out of the graph, or -1 when the file cannot be opened. An EX thrown on
// the way is left to engine().
qint64 runEngine(const QString &path)
{
    Input in;
    if (!open(in, path))
        return -1;
    Overlay overlay;
    overlay.Set(Overlay::Default());
    overlay.Restart();   // as at an open
    VideoGraph video;
    video.Build(in.video, in.format->streams[in.videoIndex]->time_base, overlay.First(), TARGET,
                false, CONFIG->vquality);
    QAudioFormat preferred;   // the null sink's preferred format
    preferred.setSampleRate(44100);
    preferred.setChannelCount(2);
    preferred.setSampleSize(16);
    preferred.setSampleType(QAudioFormat::SignedInt);
    AudioGraph audio;
    audio.Build(in.audio, in.format->streams[in.audioIndex]->time_base, 1.0, GAIN,
                AudioChoice::FromPreferred(preferred, in.audio->ch_layout.nb_channels, 0, 0, "Auto"));

    qint64 frames = 0;
    // One frame fed in need not give exactly one out, so the graph is emptied after each feed.
    // Pulled frames belong to this sink, which has to free them.
    auto sinkVideo = [&](AVFrame *f) {
        video.Feed(f, overlay);
        while (AVFrame *out = video.Pull()) {
            ++frames;
            BenchMedia::ConvertAsPainted(out);
            av_frame_free(&out);
        }
    };
    auto sinkAudio = [&](AVFrame *f) {
        if (audio.Feed(f))
            while (AVFrame *out = audio.Pull())
                av_frame_free(&out);
    };
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Packets are handled in file order, and each decoder is emptied right after its packet, so
    // that it has room for the next one.
    while (av_read_frame(in.format, packet) >= 0) {
        if (packet->stream_index == in.videoIndex) {
            avcodec_send_packet(in.video, packet);
            receive(in.video, frame, sinkVideo);
        } else if (packet->stream_index == in.audioIndex) {
            avcodec_send_packet(in.audio, packet);
            receive(in.audio, frame, sinkAudio);
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended. Without it the frames still held
    // by the frame threads would be missing from the count.
    avcodec_send_packet(in.video, nullptr);
    receive(in.video, frame, sinkVideo);
    avcodec_send_packet(in.audio, nullptr);
    receive(in.audio, frame, sinkAudio);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return frames;
}

// Measures one engine run, including opening the file and building the graphs, as the ffmpeg run
// includes them too.
Figures engine(const QString &path)
{
    Figures f;
    QElapsedTimer wall;
    const double cpu0 = BenchMedia::CpuSeconds();
    wall.start();
    try {
        // A thrown EX becomes the same -1 as a failed open, so main() needs only one check.
        f.frames = runEngine(path);
    } catch (const EX &e) {
        std::fprintf(stderr, "engine failed: %d %d\n", e.code, e.value);
        f.frames = -1;
    }
    f.wall = wall.nsecsElapsed() / 1e9;
    // The difference covers all threads of this process, so it can exceed the wall time.
    f.cpu = BenchMedia::CpuSeconds() - cpu0;
    return f;
}

Figures anchor(const QString &path, const QString &overlay)
{
    // The arg() calls fill the lowest placeholder left, so their order matters: 1280, 720, the
    // scale method and the gain give "scale=w=1280:h=720" and "volume=volume=0.5".
    const QString graph =
        QString("[0:v][1:v]overlay=x=0:y=0:eval=init,"
                "scale=w=%1:h=%2:force_original_aspect_ratio=decrease:flags=%3,format=pix_fmts=rgb32[v];"
                "[0:a]atempo=tempo=1,volume=volume=%4,"
                "aformat=sample_rates=44100:sample_fmts=s16:channel_layouts=2c[a]")
            .arg(TARGET.width())
            .arg(TARGET.height())
            .arg(Config::ScaleMethod(CONFIG->vquality))
            .arg(GAIN);
    Figures f;
    QElapsedTimer wall;
    const double cpu0 = BenchMedia::ChildCpuSeconds();
    wall.start();
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // An option placed before -i applies to that input, so -threads sets the decoder threads of
    // the video file and not of the overlay image.
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-threads", QString::number(Decoder::VideoThreads()),
                            "-i", path, "-i", overlay, "-filter_threads",
                            QString::number(VideoGraph::CpuThreads()), "-filter_complex", graph,
                            "-map", "[v]", "-map", "[a]", "-f", "null", "-"});
    // Must come before the second CPU reading, since a child still running is not in the total.
    ffmpeg.waitForFinished(-1);
    f.wall = wall.nsecsElapsed() / 1e9;
    f.cpu = BenchMedia::ChildCpuSeconds() - cpu0;
    f.frames = ffmpeg.exitCode() == 0 ? 1 : -1;
    return f;
}

void print(const char *name, const Figures &f)
{
    // For example, 6 s of CPU and 3 s of wall time for the 60 s file print as 0.100 CPU s per
    // media second and 20.00 times real time.
    std::printf("%-26s %10.2f %10.2f %14.3f %10.2f\n", name, f.cpu, f.wall,
                f.cpu / BenchMedia::SECONDS, BenchMedia::SECONDS / f.wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Has to exist before the first run, as both sides read vquality from it.
    CONFIG = new Config;
    av_log_set_level(AV_LOG_ERROR);
    // Text that is not a number converts to 0 and is raised to 1, so at least one run takes place.
    const int runs = qMax(1, argc > 1 ? QString(argv[1]).toInt() : 1);
    const QString path = BenchMedia::File();
    if (path.isEmpty()) {
        std::fprintf(stderr, "cannot generate the media file (ffmpeg with libx264 needed)\n");
        return 1;
    }
    const QString overlay = BenchMedia::OverlayFile();
    // The scaler kernels the program's decoder thread chooses at its start;
    // ffmpeg keeps its own choice.
    ScalerKernels::Choose();
    std::printf("scaler: gathers %s for the engine\n", ScalerKernels::GathersSlow() ? "marked slow" : "kept");

    Figures best[2];
    for (int i = 0; i < runs; ++i) {
        // The two sides run one after the other, so they do not compete for the processor.
        const Figures e = engine(path), a = anchor(path, overlay);
        if (e.frames < 0 || a.frames < 0)
            return 1;
        // The first run is taken unconditionally, because best starts with a CPU time of 0 that no
        // run could beat. The wall time printed belongs to the run with the least CPU time and
        // need not be the shortest.
        if (i == 0 || e.cpu < best[0].cpu)
            best[0] = e;
        if (i == 0 || a.cpu < best[1].cpu)
            best[1] = a;
    }
    std::printf("%d s of 1080p30 H.264/AAC, CPU path to %dx%d rgb32, best of %d run(s)\n",
                BenchMedia::SECONDS, TARGET.width(), TARGET.height(), runs);
    std::printf("%-26s %10s %10s %14s %10s\n", "", "CPU s", "wall s", "CPU s/media s", "x realtime");
    print("engine (graphs)", best[0]);
    print("ffmpeg (anchor)", best[1]);
    std::printf("engine frames out: %lld\n", static_cast<long long>(best[0].frames));
    // For example, 6.6 s against 6.0 s gives 1.100, which just meets the goal.
    std::printf("ratio engine/ffmpeg CPU: %.3f (goal <= 1.100)\n", best[0].cpu / best[1].cpu);
    return 0;
}
