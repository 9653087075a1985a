// The audio and video filter graphs: initialisation texts, runtime commands,
// output formats, and the periodic overlay with its placement.

#include "media/AudioChoice.h"
#include "media/AudioGraph.h"
#include "media/Decoder.h"
#include "media/EX.h"
#include "media/Overlay.h"
#include "media/VideoGraph.h"
#include "shell/Config.h"
#include "support/MediaFixtures.h"
#include "support/TestEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <sched.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// All audio tests feed at this rate, so a device rate of 48000 forces a resampling step while
// 44100 does not.
constexpr int SAMPLE_RATE = 44100;
// One tick is one sample, so a frame's pts is the index of its first sample: frames of 1024
// samples follow each other at 0, 1024, 2048 without a gap.
constexpr AVRational AUDIO_TB{1, SAMPLE_RATE};
constexpr AVRational VIDEO_TB{1, 25};
// A 4:3 picture, so fitting it into a square shows whether the aspect ratio is kept: 200 x 200
// must give 200 x 150, and 160 x 160 must give 160 x 120.
constexpr int W = 320, H = 240;
constexpr int IMAGE_SIDE = 16;
// Limited-range luma of the fixture colours (encoders may differ by a few steps).
constexpr int LUMA_BLACK = 16, LUMA_TOLERANCE = 12;

// A stereo float planar decoder description, as an AAC decoder reports it.
AVCodecContext *audioCodec()
{
    // The context is never opened: it only carries the description a graph is built from. The
    // caller owns it and wraps it in Codec.
    AVCodecContext *c = avcodec_alloc_context3(nullptr);
    c->sample_rate = SAMPLE_RATE;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // The default layout for two channels is stereo, whose mask is the 0x3 that audioInitTexts
    // expects in the text of "ain".
    av_channel_layout_default(&c->ch_layout, 2);
    return c;
}

// A decoder description with square pixels. As with audioCodec(), it is never opened and belongs
// to the caller.
AVCodecContext *videoCodec()
{
    AVCodecContext *c = avcodec_alloc_context3(nullptr);
    c->width = W;
    c->height = H;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->sample_aspect_ratio = AVRational{1, 1};
    return c;
}

// n samples of a constant level on both channels.
AVFrame *audioFrame(int n, float level, qint64 pts)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLTP;
    f->sample_rate = SAMPLE_RATE;
    av_channel_layout_default(&f->ch_layout, 2);
    f->nb_samples = n;
    f->pts = pts;
    // Format, layout and sample count have to be set before this call, because the buffers are
    // sized from them.
    av_frame_get_buffer(f, 0);
    // The format is planar: each channel has its own plane, data[0] and data[1].
    for (int c = 0; c < 2; ++c) {
        float *p = reinterpret_cast<float *>(f->data[c]);
        // The sign flips at every sample while the magnitude stays at the level, so audioCommands
        // can read the gain from the peak of the output.
        for (int i = 0; i < n; ++i)
            p[i] = (i % 2 ? level : -level);
    }
    return f;
}

// A picture as a decoder would deliver it at the given second, black all over, so that whatever is
// brighter must come from the overlay. The caller frees it.
AVFrame *blackFrame(int second)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = W;
    f->height = H;
    av_frame_get_buffer(f, 0);
    // Rows may be padded, so the fill covers linesize x H bytes and not W x H.
    memset(f->data[0], LUMA_BLACK, size_t(f->linesize[0]) * H);
    // 128 is neutral chroma. In 4:2:0 both chroma planes have half the rows, hence H / 2.
    memset(f->data[1], 128, size_t(f->linesize[1]) * H / 2);
    memset(f->data[2], 128, size_t(f->linesize[2]) * H / 2);
    // At 25 ticks a second, second 150 becomes 3750. Both timestamps carry the same value, so it
    // makes no difference which of them is read.
    f->pts = f->best_effort_timestamp = qint64(second) * VIDEO_TB.den;
    return f;
}

// Reads the 8-bit luma plane through linesize, since a row can be longer than the picture is wide.
// There is no range check: x and y must lie inside the picture.
int lumaAt(const AVFrame *f, int x, int y)
{
    return f->data[0][y * f->linesize[0] + x];
}

struct CodecFree {
    // avcodec_free_context wants the address of a pointer and nulls it. Here that is the
    // parameter's own copy, which is enough because unique_ptr drops its pointer anyway.
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;

} // namespace

class TestGraphs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The first three share one size, as the pictures of a set must; big is twice as wide and high
    // and serves as the misfit.
    QByteArray grey, red, white, big;   // opaque WebP pictures made by ffmpeg
    QByteArray huge;   // a few hundred bytes of lossless WebP that decode to 2048 x 2048

    // The header of an extended WebP declaring a canvas of side x side, and no picture.
    static QByteArray extendedHeader(int side)
    {
        // The explicit length of 24 keeps the zero bytes inside the literal; without it the string
        // would end at the first of them.
        QByteArray b("RIFF\x1c\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0", 24);
        // Runs once for the width and once for the height. Each is stored minus one in three
        // bytes, lowest first: 8192 becomes 8191 = 0x1fff, written as ff 1f 00.
        for (int i = 0; i < 2; ++i)
            b += QByteArray(1, char((side - 1) & 0xff)) + char(((side - 1) >> 8) & 0xff) + char((side - 1) >> 16);
        // Six zero bytes after the 30 written so far bring the total to the 36 bytes named in
        // refusedSets_data.
        return b + QByteArray(6, '\0');
    }

    // The images of a set by letter: g grey, b big, h huge, x not a picture,
    // X an extended header of 8192 x 8192, l grey made longer than allowed,
    // t grey cut after its header.
    QByteArray image(QChar c) const
    {
        // The letter x has no case of its own: it reaches the default, as would any letter not
        // listed here.
        switch (c.toLatin1()) {
        case 'g': return grey;
        case 'b': return big;
        case 'h': return huge;
        case 'X': return extendedHeader(8192);
        // The bytes begin with a picture that is accepted elsewhere, so only the length, which
        // exceeds the cap by the size of grey, can get it refused.
        case 'l': return grey + QByteArray(Overlay::MAX_ENCODED_BYTES, '\0');
        case 't': return grey.left(32);
        default: return QByteArray("RIFF....WEBPVP8 junk");
        }
    }

    // Has ffmpeg encode one frame of a plain colour and reads the file back. Returns an empty
    // array if the run or the opening fails, which initTestCase checks. The name is made of colour
    // and side, so the three white pictures do not overwrite each other; the lossless flag is not
    // part of it.
    QByteArray webp(const QString &colour, int side, bool lossless = false)
    {
        const QString path = dir.filePath(colour + QString::number(side) + ".webp");
        if (!MediaFixtures::ffmpeg({"-f", "lavfi", "-i", QString("color=c=%1:s=%2x%2").arg(colour).arg(side),
                                    "-frames:v", "1", "-c:v", "libwebp", "-lossless", lossless ? "1" : "0",
                                    path}))
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    OverlaySet threeImages(int margin, const QByteArray &table)
    {
        OverlaySet set;
        set.period = 60;
        set.margin = margin;
        set.table = table;
        // The position in this list is the image number in a table entry: 0 is grey (luma 126), 1
        // red (81), 2 white (235).
        set.images = {grey, red, white};
        return set;
    }

    // Feeds one frame through a GPU-path graph (YUV out) and returns the result.
    AVFrame *overlaid(VideoGraph &graph, Overlay &overlay, int second)
    {
        // The input is freed before the pull, so the graph has to hold its own reference to what
        // it still needs. The pulled frame belongs to the caller and may be null, which the tests
        // check.
        AVFrame *in = blackFrame(second);
        graph.Feed(in, overlay);
        av_frame_free(&in);
        return graph.Pull();
    }

private slots:
    // Runs before all other slots, including the _data ones that use the pictures. If a check
    // fails here, Qt Test does not run the test functions.
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
        QVERIFY(dir.isValid());
        grey = webp("0x808080", IMAGE_SIDE);
        red = webp("red", IMAGE_SIDE);
        white = webp("white", IMAGE_SIDE);
        big = webp("white", 2 * IMAGE_SIDE);
        // Twice the permitted side, and lossless so that a plain area of 2048 x 2048 shrinks to
        // very few bytes.
        huge = webp("white", 2 * Overlay::MAX_SIDE, true);
        QVERIFY2(!grey.isEmpty() && !red.isEmpty() && !white.isEmpty() && !big.isEmpty() && !huge.isEmpty(),
                 qPrintable(MediaFixtures::error()));
        // Proves the point of this picture: the encoded length gives no hint of how large it
        // becomes when decoded.
        QVERIFY(huge.size() < 4096);
    }

    // Qt Test calls this before each test function and each data row, so an amplification set by
    // one row cannot leak into the next.
    void init()
    {
        CONFIG->aamp = 0;
    }

    // The expected volume is (aamp + 1) x gain: "amplified half" gives 2 x 0.5 = 1. The last row
    // fixes the number format, with 1/3 written to six digits.
    void audioInitTexts_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("aamp");
        QTest::addColumn<QString>("tempo");
        QTest::addColumn<QString>("volume");
        QTest::newRow("rate 2") << 2.0 << 1.0 << 0 << "tempo=2" << "volume=1";
        QTest::newRow("half gain") << 1.0 << 0.5 << 0 << "tempo=1" << "volume=0.5";
        QTest::newRow("amplified") << 1.0 << 1.0 << 1 << "tempo=1" << "volume=2";
        QTest::newRow("amplified half") << 0.5 << 0.5 << 1 << "tempo=0.5" << "volume=1";
        QTest::newRow("six digits") << 1.5 << 1.0 / 3 << 0 << "tempo=1.5" << "volume=0.333333";
    }
    void audioInitTexts()
    {
        QFETCH(double, rate);
        QFETCH(double, gain);
        QFETCH(int, aamp);
        QFETCH(QString, tempo);
        QFETCH(QString, volume);
        // Has to precede Build, which works the amplification into the initial volume text.
        CONFIG->aamp = aamp;
        Codec codec(audioCodec());
        // An empty preferred format is enough here, since channel count, rate and sample type are
        // all named explicitly.
        const AudioChoice out = AudioChoice::FromPreferred(QAudioFormat(), 2, 0, 48000, "Int16");
        AudioGraph graph;
        graph.Build(codec.get(), AUDIO_TB, rate, gain, out);
        QCOMPARE(graph.InitText("ain"),
                 QString("sample_rate=44100:sample_fmt=fltp:channel_layout=0x3:time_base=1/44100"));
        QCOMPARE(graph.InitText("atempo"), tempo);
        QCOMPARE(graph.InitText("avolume"), volume);
        QCOMPARE(graph.InitText("aformat"),
                 QString("sample_rates=48000:sample_fmts=s16:channel_layouts=2c"));
    }

    // The graph delivers exactly the chosen device format.
    void audioOutputFormat_data()
    {
        QTest::addColumn<int>("amono");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        // A rate of 0 and "Auto" take over the preferred 44100 Hz and signed 16 bits; each row
        // overrides one property and expects the others unchanged.
        QTest::newRow("mono") << 1 << 0 << "Auto" << int(AV_SAMPLE_FMT_S16) << 1 << 44100;
        QTest::newRow("Int32") << 0 << 0 << "Int32" << int(AV_SAMPLE_FMT_S32) << 2 << 44100;
        QTest::newRow("UInt8") << 0 << 0 << "UInt8" << int(AV_SAMPLE_FMT_U8) << 2 << 44100;
        QTest::newRow("Float") << 0 << 0 << "Float" << int(AV_SAMPLE_FMT_FLT) << 2 << 44100;
        QTest::newRow("48 kHz") << 0 << 48000 << "Auto" << int(AV_SAMPLE_FMT_S16) << 2 << 48000;
    }
    void audioOutputFormat()
    {
        QFETCH(int, amono);
        QFETCH(int, arate);
        QFETCH(QString, asample);
        QFETCH(int, format);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QAudioFormat preferred;
        preferred.setSampleRate(44100);
        preferred.setChannelCount(2);
        preferred.setSampleSize(16);
        preferred.setSampleType(QAudioFormat::SignedInt);
        Codec codec(audioCodec());
        AudioGraph graph;
        graph.Build(codec.get(), AUDIO_TB, 1.0, 1.0,
                    AudioChoice::FromPreferred(preferred, 2, amono, arate, asample));
        // Feeds 20 x 1024 = 20480 samples, about 0.46 s, before pulling, because the tempo filter
        // holds samples back and a first frame might yield nothing yet.
        for (int i = 0; i < 20; ++i) {
            AVFrame *in = audioFrame(1024, 0.25f, i * 1024);
            QVERIFY(graph.Feed(in));
            av_frame_free(&in);
        }
        AVFrame *out = graph.Pull();
        QVERIFY(out);
        QCOMPARE(out->format, format);
        QCOMPARE(out->ch_layout.nb_channels, channels);
        QCOMPARE(out->sample_rate, rate);
        av_frame_free(&out);
    }

    // Tempo and gain change by command on the running graph.
    void audioCommands()
    {
        CONFIG->aamp = 1;
        Codec codec(audioCodec());
        QAudioFormat preferred;
        preferred.setSampleRate(SAMPLE_RATE);
        preferred.setChannelCount(2);
        const AudioChoice choice = AudioChoice::FromPreferred(preferred, 2, 0, 0, "Float");
        AudioGraph graph;
        // Built with other values than those commanded below, so commands without effect would
        // show: at tempo 2 the sound would last 1.5 s, and at gain 0.5 the peak would stay at 2 x
        // 0.5 x 0.8 = 0.8.
        graph.Build(codec.get(), AUDIO_TB, 2.0, 0.5, choice);
        graph.SetTempo(1.5);
        graph.SetVolume(0.25);   // (aamp + 1) x 0.25 = 0.5

        // Integer division gives 129 frames, or 132096 samples, slightly less than 3 s.
        const int frames = 3 * SAMPLE_RATE / 1024;   // 3 s in
        qint64 samples = 0;
        float peak = 0;
        for (int i = 0; i < frames; ++i) {
            AVFrame *in = audioFrame(1024, 0.8f, qint64(i) * 1024);
            QVERIFY(graph.Feed(in));
            av_frame_free(&in);
            // One frame fed may give none or several back, so the graph is drained until Pull
            // returns null.
            while (AVFrame *out = graph.Pull()) {
                samples += out->nb_samples;
                const float *p = reinterpret_cast<const float *>(out->data[0]);
                // "Float" is a packed format: both channels lie interleaved in data[0], hence
                // nb_samples * 2 values.
                for (int k = 0; k < out->nb_samples * 2; ++k)
                    peak = qMax(peak, std::fabs(p[k]));
                av_frame_free(&out);
            }
        }
        // 3 s at tempo 1.5 last 2 s (less what atempo still holds).
        const double seconds = double(samples) / SAMPLE_RATE;
        QVERIFY2(seconds > 1.8 && seconds < 2.05, qPrintable(QString::number(seconds)));
        // The input level 0.8 times the commanded 0.5 gives 0.4.
        QVERIFY2(std::fabs(peak - 0.4f) < 0.05f, qPrintable(QString::number(peak)));
    }

    // A file may state any sample rate: one no sound is made at is refused as
    // the source's description (646), never left to FFmpeg's own checks,
    // which stop the program below 24 Hz.
    void audioRateChecked_data()
    {
        // The rows pin the lower limit only to between 999 and 8000 Hz and the upper one to
        // between 768000 and a million.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("code");
        QTest::newRow("4 Hz") << 4 << 646;
        QTest::newRow("23 Hz") << 23 << 646;
        QTest::newRow("999 Hz") << 999 << 646;
        QTest::newRow("8 kHz") << 8000 << 0;
        QTest::newRow("768 kHz") << 768000 << 0;
        QTest::newRow("a million Hz") << 1000000 << 646;
    }
    void audioRateChecked()
    {
        QFETCH(int, rate);
        QFETCH(int, code);
        Codec codec(audioCodec());
        codec->sample_rate = rate;
        AudioGraph graph;
        // 0 stands for "nothing thrown", so accepted and refused rates go through the same
        // comparison.
        int thrown = 0;
        try {
            graph.Build(codec.get(), AVRational{1, rate}, 1.0, 1.0,
                        AudioChoice::FromPreferred(QAudioFormat(), 2, 0, 44100, "Int16"));
        } catch (const EX &e) {
            thrown = e.code;
        }
        QCOMPARE(thrown, code);
        // A refused Build must also leave the graph reporting itself as not built.
        QCOMPARE(graph.Built(), code == 0);
    }

    void badCommandFails()
    {
        Codec codec(audioCodec());
        AudioGraph graph;
        graph.Build(codec.get(), AUDIO_TB, 1.0, 1.0,
                    AudioChoice::FromPreferred(QAudioFormat(), 2, 0, 44100, "Int16"));
        try {
            // QFAIL leaves the function, so the test passes only if this call throws.
            graph.SetTempo(1000.0);   // beyond atempo's range
            QFAIL("no EX");
        } catch (const EX &e) {
            QCOMPARE(e.code, 704);
            // FFmpeg's error codes are negative; the exception has to carry such a value beside
            // the program's own code.
            QVERIFY(e.value < 0);
        }
    }

    void videoInitTexts_data()
    {
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("scale");
        QTest::newRow("high") << false << 1 << "w=200:h=200:force_original_aspect_ratio=decrease:flags=bicubic";
        QTest::newRow("medium") << false << 2 << "w=200:h=200:force_original_aspect_ratio=decrease:flags=bilinear";
        QTest::newRow("low") << false << 3 << "w=200:h=200:force_original_aspect_ratio=decrease:flags=neighbor";
        // The GPU path has no scaler, so its expected text is empty whatever the quality.
        QTest::newRow("gpu") << true << 2 << QString();
    }
    void videoInitTexts()
    {
        QFETCH(bool, gpu);
        QFETCH(int, quality);
        QFETCH(QString, scale);
        Overlay overlay;
        // Set only hands the pictures in; First() serves them to Build after Restart has put the
        // set into effect.
        QCOMPARE(overlay.Set(Overlay::Default()), 0);
        overlay.Restart();   // as at an open
        Codec codec(videoCodec());
        VideoGraph graph;
        graph.Build(codec.get(), VIDEO_TB, overlay.First(), QSize(200, 200), gpu, quality);
        QCOMPARE(graph.InitText("vin"),
                 QString("width=320:height=240:pix_fmt=0:sar=1/1:time_base=1/25"));
        // The overlay input has an alpha plane, unlike the video input, and its pixel aspect is
        // left unknown (0/1).
        QCOMPARE(graph.InitText("voin"),
                 QString("width=16:height=16:pix_fmt=%1:sar=0/1:time_base=1/25")
                     .arg(int(AV_PIX_FMT_YUVA420P)));
        // With eval=init the filter works out the position once and again only when a command
        // arrives, so a new place must be sent as a command.
        QCOMPARE(graph.InitText("vover"), QString("x=0:y=0:eval=init"));
        QCOMPARE(graph.InitText("vscale"), scale);
        // An empty text alone could also come from a filter without options, so the absence of the
        // instance is checked separately.
        QCOMPARE(graph.HasInstance("vscale"), !gpu);
        QCOMPARE(graph.HasInstance("vformat"), !gpu);
        QCOMPARE(graph.InitText("vformat"), gpu ? QString() : QString("pix_fmts=yuv420p"));

        // CPU: planar, fitted into 200 x 200 (the Player makes it RGB as it is
        // shown); GPU: YUV at the decoded size.
        AVFrame *out = overlaid(graph, overlay, 0);
        QVERIFY(out);
        QCOMPARE(out->format, int(AV_PIX_FMT_YUV420P));
        QCOMPARE(QSize(out->width, out->height), gpu ? QSize(W, H) : QSize(200, 150));
        av_frame_free(&out);

        // A new size arrives as a command (and is ignored on the GPU path).
        graph.SetSize(QSize(160, 160));
        // The size command is given between two frames of the same graph, so the new size must
        // appear without another Build.
        out = overlaid(graph, overlay, 1);
        QVERIFY(out);
        QCOMPARE(QSize(out->width, out->height), gpu ? QSize(W, H) : QSize(160, 120));
        av_frame_free(&out);
    }

    // The high four bits of an entry number the image, the low four give the place. The rows agree
    // with 1 for left, 2 for right, 4 for top and 8 for bottom: 0x25 is image 2 at 4 + 1, top
    // left. A direction without a bit is centred, and the margin counts only towards an edge that
    // is named.
    void placement_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("luma");   // of the image expected there
        const int s = IMAGE_SIDE;
        QTest::newRow("0x25 image 2 top left") << 0x25 << 8 << QPoint(8, 8) << 235;
        // With s = 16 and margin 8 this is (320 - 16 - 8, 240 - 16 - 8) = (296, 216).
        QTest::newRow("0x0A image 0 bottom right") << 0x0A << 8 << QPoint(W - s - 8, H - s - 8) << 126;
        QTest::newRow("0x00 image 0 centred") << 0x00 << 8 << QPoint((W - s) / 2, (H - s) / 2) << 126;
        QTest::newRow("0x16 image 1 right, top") << 0x16 << 0 << QPoint(W - s, 0) << 81;
        // The set has three images, so number 9 falls back to image 0 while the place bits still
        // count: centred across, 4 above the bottom edge, at (152, 220).
        QTest::newRow("0x98 image 9 is beyond: image 0") << 0x98 << 4 << QPoint((W - s) / 2, H - s - 4) << 126;
    }
    void placement()
    {
        QFETCH(int, entry);
        QFETCH(int, margin);
        QFETCH(QPoint, place);
        QFETCH(int, luma);
        // The arithmetic is tested by itself first; the rest then shows that the graph really
        // draws at that place.
        QCOMPARE(Overlay::Place(quint8(entry), W, H, IMAGE_SIDE, IMAGE_SIDE, margin), place);

        Overlay overlay;
        // Every table entry is the same, so the result does not depend on the period the frame
        // falls into.
        QCOMPARE(overlay.Set(threeImages(margin, QByteArray(Overlay::TABLE_SIZE, char(entry)))), 0);
        overlay.Restart();   // as at an open
        Codec codec(videoCodec());
        VideoGraph graph;
        // On the GPU path the output keeps the decoded size, so the coordinates computed for W x H
        // can be read directly from it.
        graph.Build(codec.get(), VIDEO_TB, overlay.First(), QSize(), true, 1);
        AVFrame *out = overlaid(graph, overlay, 0);
        QVERIFY(out);
        // The middle of the image is sampled, away from edges that lossy encoding may blur.
        const QPoint centre = place + QPoint(IMAGE_SIDE / 2, IMAGE_SIDE / 2);
        QVERIFY2(qAbs(lumaAt(out, centre.x(), centre.y()) - luma) <= LUMA_TOLERANCE,
                 qPrintable(QString::number(lumaAt(out, centre.x(), centre.y()))));
        // Just outside the image the frame stays black.
        QVERIFY(qAbs(lumaAt(out, place.x() + IMAGE_SIDE + 1, centre.y()) - LUMA_BLACK) <= 2
                || place.x() + IMAGE_SIDE + 1 >= W);
        // For an image at the top edge there is no row above it: qMax keeps the read inside the
        // picture and the second condition waives the check.
        QVERIFY(qAbs(lumaAt(out, centre.x(), qMax(place.y() - 2, 0)) - LUMA_BLACK) <= 2
                || place.y() < 2);
        av_frame_free(&out);
    }

    // The engine's threads follow the cores the process may run on (its CPU
    // affinity, as a container or taskset sets it), not the machine's.
    void threadsFollowTheAffinity()
    {
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &one);
                break;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
        const auto restore = qScopeGuard([&all] { sched_setaffinity(0, sizeof all, &all); });
        QCOMPARE(VideoGraph::CpuThreads(), 1);
        QCOMPARE(Decoder::VideoThreads(), 1);
    }

    // The decoder keeps the pictures others are predicted from: the overlay
    // is never drawn on the decoded picture itself (it would spread into the
    // frames that follow).
    void overlayLeavesTheDecodedPictureAlone()
    {
        Overlay overlay;
        QCOMPARE(overlay.Set(threeImages(0, QByteArray(Overlay::TABLE_SIZE, char(0x25)))), 0);
        overlay.Restart();
        Codec codec(videoCodec());
        VideoGraph graph;
        graph.Build(codec.get(), VIDEO_TB, overlay.First(), QSize(), true, 1);
        // Fed by hand and not through overlaid(), which would free the input before it can be
        // examined.
        AVFrame *in = blackFrame(0);
        graph.Feed(in, overlay);
        AVFrame *out = graph.Pull();
        QVERIFY(out);
        const int c = IMAGE_SIDE / 2;
        QVERIFY(qAbs(lumaAt(out, c, c) - 235) <= LUMA_TOLERANCE);   // image 2 at the top left
        // The same spot that is white in the output must still be black in the input.
        QCOMPARE(lumaAt(in, c, c), int(LUMA_BLACK));
        av_frame_free(&in);
        av_frame_free(&out);
    }

    // With period 60, a seek from 30 s to 150 s applies table entry 2 at the
    // first frame after it; frames within one period send no new place.
    void periodAfterSeek()
    {
        // Zero entries mean image 0 centred. The entry is chosen by second / period: 30 / 60 is
        // entry 0 and 150 / 60 is entry 2, the only one that differs.
        QByteArray table(Overlay::TABLE_SIZE, '\0');
        table[2] = char(0x25);
        Overlay overlay;
        QCOMPARE(overlay.Set(threeImages(8, table)), 0);
        overlay.Restart();   // as at an open
        Codec codec(videoCodec());
        VideoGraph graph;
        graph.Build(codec.get(), VIDEO_TB, overlay.First(), QSize(), true, 1);

        AVFrame *out = overlaid(graph, overlay, 30);
        QVERIFY(out);
        QVERIFY(qAbs(lumaAt(out, W / 2, H / 2) - 126) <= LUMA_TOLERANCE);   // image 0 centred
        av_frame_free(&out);

        QPoint place;
        AVFrame *frame = blackFrame(31);
        // Second 31 lies in entry 0 like second 30 before it, so Next has no new place to report.
        QVERIFY(!overlay.Next(frame, VIDEO_TB, place));   // same period
        av_frame_free(&frame);

        out = overlaid(graph, overlay, 150);   // after the seek: period 2
        QVERIFY(out);
        // Feeding the frame moved the overlay on to image 2, while First() remains the picture a
        // graph is built with.
        QVERIFY(overlay.Current() != overlay.First());
        QVERIFY2(qAbs(lumaAt(out, 8 + IMAGE_SIDE / 2, 8 + IMAGE_SIDE / 2) - 235) <= LUMA_TOLERANCE,
                 qPrintable(QString::number(lumaAt(out, 16, 16))));
        // The image has moved: nothing of it may remain at the earlier place.
        QVERIFY(qAbs(lumaAt(out, W / 2, H / 2) - LUMA_BLACK) <= 2);   // centre is free again
        av_frame_free(&out);
    }

    // A set handed in while a media plays takes effect at the next open; a
    // refused one leaves the set in effect.
    void newSetAtNextOpen()
    {
        OverlaySet small = threeImages(0, QByteArray(Overlay::TABLE_SIZE, '\0'));
        OverlaySet large = small;
        // One picture of twice the side, so both the count and the width tell which set is in
        // effect.
        large.images = {big};
        Overlay overlay;
        QCOMPARE(overlay.Set(small), 0);
        overlay.Restart();
        QCOMPARE(overlay.Count(), 3);
        // 0 means accepted, not applied: until Restart, both Count() and First() answer from the
        // earlier set.
        QCOMPARE(overlay.Set(large), 0);
        QCOMPARE(overlay.Count(), 3);   // still playing with the first set
        QCOMPARE(overlay.First()->width, IMAGE_SIDE);
        overlay.Restart();
        QCOMPARE(overlay.Count(), 1);
        QCOMPARE(overlay.Current()->width, 2 * IMAGE_SIDE);
        large.period = 0;
        QCOMPARE(overlay.Set(large), -1);
        // After a refusal Restart has nothing new to apply and must keep the large set, not empty
        // it.
        overlay.Restart();
        QCOMPARE(overlay.Count(), 1);
    }

    void refusedSets_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<QString>("images");   // letters of image()
        QTest::addColumn<int>("result");
        QTest::newRow("good") << 60 << 0 << 500 << "gg" << 0;
        QTest::newRow("16 images") << 60 << 0 << 500 << QString(16, 'g') << 0;
        // Four bits can name images 0 to 15, so a seventeenth could never be shown.
        QTest::newRow("17 images: more than a placement byte names") << 60 << 0 << 500 << QString(17, 'g') << -1;
        QTest::newRow("declares 2048 x 2048") << 60 << 0 << 500 << "h" << -1;
        QTest::newRow("declares 8192 x 8192 in 36 bytes") << 60 << 0 << 500 << "X" << -1;
        // In this row and in "gt", "gx" and "gb" the offending picture comes second, so a check of
        // the first image alone would not catch it.
        QTest::newRow("encoded length beyond the cap") << 60 << 0 << 500 << "gl" << -1;
        QTest::newRow("cut after its header") << 60 << 0 << 500 << "gt" << -1;
        QTest::newRow("period 0") << 0 << 0 << 500 << "g" << -1;
        QTest::newRow("period 65536") << 65536 << 0 << 500 << "g" << -1;
        QTest::newRow("margin -1") << 60 << -1 << 500 << "g" << -1;
        QTest::newRow("short table") << 60 << 0 << 499 << "g" << -1;
        QTest::newRow("no image") << 60 << 0 << 500 << "" << -1;
        QTest::newRow("not a picture") << 60 << 0 << 500 << "gx" << -1;
        QTest::newRow("sizes differ") << 60 << 0 << 500 << "gb" << -1;
    }
    void refusedSets()
    {
        QFETCH(int, period);
        QFETCH(int, margin);
        QFETCH(int, tableSize);
        QFETCH(QString, images);
        QFETCH(int, result);
        OverlaySet set;
        set.period = period;
        set.margin = margin;
        set.table = QByteArray(tableSize, '\0');
        set.images.clear();
        for (QChar c : images)
            set.images << image(c);
        Overlay overlay;
        QCOMPARE(overlay.Set(set), result);
        overlay.Restart();
        // No set was in effect before, so a refusal leaves the count at 0, unlike in
        // newSetAtNextOpen, where an earlier set stays.
        QCOMPARE(overlay.Count(), result < 0 ? 0 : images.size());
        if (result < 0) {
            // A refused set must not leave a graph to build with it.
            Codec codec(videoCodec());
            VideoGraph graph;
            try {
                graph.Build(codec.get(), VIDEO_TB, overlay.Count() ? overlay.First() : nullptr,
                            QSize(100, 100), false, 1);
                // Reached only if Build did not throw. The count is 0 on this path, so the check
                // then fails the row.
                QVERIFY(overlay.Count() > 0);
            } catch (const EX &e) {
                QCOMPARE(e.code, 617);
            }
        }
    }

    // What a set's pictures declare is read from their headers alone; a set
    // that breaks a cap is refused before anything is decoded.
    void declaredSize_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("check");
        QTest::newRow("lossy") << "g" << QSize(IMAGE_SIDE, IMAGE_SIDE) << 0;
        // The size is read correctly and the set is still refused: reading a declaration and
        // accepting it are separate steps.
        QTest::newRow("lossless") << "h" << QSize(2 * Overlay::MAX_SIDE, 2 * Overlay::MAX_SIDE) << -1;
        QTest::newRow("extended") << "X" << QSize(8192, 8192) << -1;
        QTest::newRow("not a picture") << "x" << QSize() << -1;
        QTest::newRow("no bytes") << "" << QSize() << -1;
    }
    void declaredSize()
    {
        QFETCH(QString, image);
        QFETCH(QSize, size);
        QFETCH(int, check);
        // The fetched variable hides the member function, hence this->. The empty string is
        // handled first because it has no character at index 0.
        const QByteArray bytes = image.isEmpty() ? QByteArray() : this->image(image.at(0));
        QCOMPARE(Overlay::DeclaredSize(bytes), size);
        // Starting from the built-in set leaves the picture as the only thing that can make the
        // check fail.
        OverlaySet set = Overlay::Default();
        set.images = {bytes};
        QCOMPARE(Overlay::Check(set), check);
        // the built-in picture is an extended one with an alpha plane
        QCOMPARE(Overlay::DeclaredSize(Overlay::Default().images.first()), QSize(IMAGE_SIDE, IMAGE_SIDE));
    }

    void setFromRecord_data()
    {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("images");
        const QString g = QString::fromLatin1(grey.toBase64());
        const QString table = QString::fromLatin1(QByteArray(500, '\x25').toBase64());
        // A record without an overlay gets the built-in set with its single picture; one whose
        // overlay is present but malformed is refused, as the last two rows show.
        QTest::newRow("no overlay: built-in") << QJsonObject{{"exams", QJsonArray()}} << 0 << 1;
        QTest::newRow("own set")
            << QJsonObject{{"overlay", QJsonObject{{"period", 30}, {"margin", 4}, {"table", table},
                                                   {"images", QJsonArray{g, g}}}}}
            << 0 << 2;
        QTest::newRow("bad base64")
            << QJsonObject{{"overlay", QJsonObject{{"period", 30}, {"margin", 4}, {"table", "!!"},
                                                   {"images", QJsonArray{g}}}}}
            << -1 << 0;
        QTest::newRow("not an object") << QJsonObject{{"overlay", 5}} << -1 << 0;
    }
    void setFromRecord()
    {
        QFETCH(QJsonObject, user);
        QFETCH(int, result);
        QFETCH(int, images);
        Overlay overlay;
        // FromRecord reports no error of its own: a malformed record shows up as a set that Set
        // refuses.
        QCOMPARE(overlay.Set(Overlay::FromRecord(user)), result);
        overlay.Restart();
        QCOMPARE(overlay.Count(), images);
    }
};

KV_TEST_MAIN(TestGraphs)
#include "tst_graphs.moc"
