// Video renderers: placement in the player area, frame ownership, the CPU
// renderer's pixels, and the GPU renderer's colour conversion read back from
// the widget (needs an X display with OpenGL, as under Xvfb).
#include "media/Overlay.h"
#include "media/VideoGraph.h"
#include "render/MVideo.h"
#include "render/MVideoC.h"
#include "render/MVideoG.h"
#include "support/TestEnv.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWidget>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

namespace {
// The OpenGL ES rows run on an ES 2 context without EXT_unpack_subimage, where
// no line size can be given for an upload (the case of ES 2-only drivers).
// Mesa reads these overrides when its first context is made: set before main.
const bool ES2_ONLY = [] {
    qputenv("MESA_GLES_VERSION_OVERRIDE", "2.0");
    qputenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_unpack_subimage");
    return true;
}();

// Rows of every plane are padded to this many bytes, so that a renderer that
// ignores the line size draws skewed rows.
constexpr int LINE_ALIGN = 64;
// Byte written into row padding: visible if a renderer reads it as picture.
constexpr uint8_t PADDING_BYTE = 255;
// Colour distance allowed from the BT.601 reference: the renderer's matrix
// rounds the standard's coefficients and offset (up to 7 levels off on these
// colours), plus the 8-bit round trip through the GPU. A matrix of another
// standard (BT.709) or with channels swapped is 15 and more off.
constexpr int GPU_TOLERANCE = 10;

struct Yuv
{
    int y, u, v;
};

AVFrame *newFrame(int format, int width, int height)
{
    AVFrame *f = av_frame_alloc();
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, LINE_ALIGN) < 0)
        av_frame_free(&f);
    return f;
}

// Fills one plane: rows above split with top, the rest with bottom; padding with PADDING_BYTE.
void fillPlane(uint8_t *data, int lineSize, int width, int height, int split, int top, int bottom)
{
    for (int row = 0; row < height; ++row) {
        memset(data + row * lineSize, row < split ? top : bottom, width);
        memset(data + row * lineSize + width, PADDING_BYTE, lineSize - width);
    }
}

// A 4:2:0 frame whose upper half has colour top and lower half colour bottom.
AVFrame *yuvFrame(int width, int height, Yuv top, Yuv bottom)
{
    AVFrame *f = newFrame(AV_PIX_FMT_YUV420P, width, height);
    fillPlane(f->data[0], f->linesize[0], width, height, height / 2, top.y, bottom.y);
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    fillPlane(f->data[1], f->linesize[1], cw, ch, height / 4, top.u, bottom.u);
    fillPlane(f->data[2], f->linesize[2], cw, ch, height / 4, top.v, bottom.v);
    return f;
}

// A frame of one colour in a 4:2:0 form a decoder may give: planar with an
// alpha plane (fully transparent, as the corners of a logo), two planes
// (chroma interleaved), or 10 bits in 16-bit little-endian samples.
AVFrame *decodedFrame(int format, int width, int height, Yuv c)
{
    AVFrame *f = newFrame(format, width, height);
    const int cw = width / 2, ch = height / 2;
    auto fill16 = [](uint8_t *data, int lineSize, int w, int h, int value) {
        for (int row = 0; row < h; ++row)
            std::fill_n(reinterpret_cast<uint16_t *>(data + row * lineSize), w, uint16_t(value << 2));
    };
    switch (format) {
    case AV_PIX_FMT_NV12:
        fillPlane(f->data[0], f->linesize[0], width, height, height, c.y, c.y);
        for (int row = 0; row < ch; ++row)
            for (int x = 0; x < cw; ++x) {
                f->data[1][row * f->linesize[1] + 2 * x] = uint8_t(c.u);
                f->data[1][row * f->linesize[1] + 2 * x + 1] = uint8_t(c.v);
            }
        break;
    case AV_PIX_FMT_YUV420P10LE:
        fill16(f->data[0], f->linesize[0], width, height, c.y);
        fill16(f->data[1], f->linesize[1], cw, ch, c.u);
        fill16(f->data[2], f->linesize[2], cw, ch, c.v);
        break;
    default:   // planar 8 bits, with or without alpha
        fillPlane(f->data[0], f->linesize[0], width, height, height, c.y, c.y);
        fillPlane(f->data[1], f->linesize[1], cw, ch, ch, c.u, c.u);
        fillPlane(f->data[2], f->linesize[2], cw, ch, ch, c.v, c.v);
        if (format == AV_PIX_FMT_YUVA420P)
            fillPlane(f->data[3], f->linesize[3], width, height, height, 0, 0);
        break;
    }
    f->pts = f->best_effort_timestamp = 0;
    return f;
}

// The colour of 8-bit limited-range Y, U, V by ITU-R BT.601, the standard's
// own coefficients (not the renderer's matrix).
QColor expected(Yuv c)
{
    const double y = 1.164 * (c.y - 16), u = c.u - 128, v = c.v - 128;
    auto channel = [](double x) { return qBound(0, qRound(x), 255); };
    return QColor(channel(y + 1.596 * v), channel(y - 0.392 * u - 0.813 * v), channel(y + 2.017 * u));
}

bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor c)
{
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A second reference to the frame's memory, to see when the renderer lets go.
AVBufferRef *watch(AVFrame *frame)
{
    return av_buffer_ref(frame->buf[0]);
}

bool released(AVBufferRef *ref)
{
    return av_buffer_get_ref_count(ref) == 1;
}

bool openGLAvailable()
{
    QOpenGLContext context;
    return !qEnvironmentVariableIsEmpty("DISPLAY") && context.create();
}
} // namespace

Q_DECLARE_METATYPE(Yuv)

namespace {
// A GPU renderer of 50 x 40 in a shown player area, on desktop OpenGL or,
// when es, on an OpenGL ES context.
MVideoG *shownGpuRenderer(QWidget *area, bool es = false)
{
    area->resize(100, 80);
    MVideo *video = MVideo::Create(true, 1, area);
    auto *gl = qobject_cast<MVideoG *>(video->Widget());
    if (es) {
        QSurfaceFormat format = gl->format();
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(2, 0);
        gl->setFormat(format);
    }
    video->SetGeometry(QPoint(0, 0), QSize(50, 40));
    video->Show(50, 40);
    area->show();
    return gl;
}
} // namespace

class TestVideo : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void createByChoice_data();
    void createByChoice();
    void frameOwnership();
    void cpuPixels_data();
    void cpuPixels();
    void cpuDrawsInTheWindow_data();
    void cpuDrawsInTheWindow();
    void cpuRefusesForeignFrames();
    void cpuFrameAccounting();
    void shaderSource_data();
    void shaderSource();
    void gpuPixels_data();
    void gpuPixels();
    void gpuDrawsEveryDecodedForm_data();
    void gpuDrawsEveryDecodedForm();
    void gpuWithoutFrameIsBlack();
    void gpuMovesToAnotherWindow();
};

void TestVideo::placement_data()
{
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("wide video, tall area: bars above and below")
        << QSize(1280, 720) << QSize(1000, 800) << QRect(0, 118, 1000, 563);
    QTest::newRow("wide area: bars left and right")
        << QSize(1280, 720) << QSize(2000, 800) << QRect(289, 0, 1422, 800);
    QTest::newRow("same aspect fills") << QSize(640, 360) << QSize(1280, 720) << QRect(0, 0, 1280, 720);
    QTest::newRow("portrait video") << QSize(720, 1280) << QSize(1000, 800) << QRect(275, 0, 450, 800);
    // Halves round up: 501 * 9 / 16 = 281.8 -> 282; 301 * 16 / 9 = 535.1 -> 535.
    QTest::newRow("rounding") << QSize(1600, 900) << QSize(501, 301) << QRect(0, 9, 501, 282);
    QTest::newRow("no video size fills the area") << QSize(0, 0) << QSize(1000, 800) << QRect(0, 0, 1000, 800);
}

void TestVideo::placement()
{
    QFETCH(QSize, video);
    QFETCH(QSize, area);
    QFETCH(QRect, placed);
    QCOMPARE(MVideo::Placement(video, area), placed);
}

void TestVideo::createByChoice_data()
{
    QTest::addColumn<bool>("gpu");
    QTest::newRow("raster") << false;
    QTest::newRow("OpenGL") << true;
}

// The renderer made for the setting, hidden, at the bottom of the player area's children.
void TestVideo::createByChoice()
{
    QFETCH(bool, gpu);
    QWidget area;
    auto *above = new QWidget(&area);
    MVideo *video = MVideo::Create(gpu, 1, &area);
    QCOMPARE(qobject_cast<MVideoG *>(video->Widget()) != nullptr, gpu);
    QCOMPARE(qobject_cast<MVideoC *>(video->Widget()) != nullptr, !gpu);
    QCOMPARE(area.children().first(), video->Widget());
    QCOMPARE(area.children().last(), above);
    QVERIFY(video->Widget()->isHidden());
    delete video;
    QCOMPARE(area.children().size(), 1);
}

// The renderer frees the frame it holds when the next arrives, when a new video
// is announced, and when it is deleted; it keeps it while hidden or paused.
void TestVideo::frameOwnership()
{
    QWidget area;
    MVideo *video = MVideo::Create(false, 1, &area);
    AVFrame *first = yuvFrame(8, 8, {16, 128, 128}, {16, 128, 128});
    AVBufferRef *firstRef = watch(first);
    video->SetFrame(first);
    QVERIFY(!released(firstRef));

    AVFrame *second = yuvFrame(8, 8, {16, 128, 128}, {16, 128, 128});
    AVBufferRef *secondRef = watch(second);
    video->SetFrame(second);
    QVERIFY(released(firstRef));
    video->Show(0, 0);
    QVERIFY2(!released(secondRef), "hiding keeps the last frame");
    video->Show(320, 240);
    QVERIFY(released(secondRef));
    QCOMPARE(video->VideoSize(), QSize(320, 240));
    QVERIFY(!video->Widget()->isHidden());

    AVFrame *third = yuvFrame(8, 8, {16, 128, 128}, {16, 128, 128});
    AVBufferRef *thirdRef = watch(third);
    video->SetFrame(third);
    delete video;
    QVERIFY(released(thirdRef));
    for (AVBufferRef *ref : {firstRef, secondRef, thirdRef})
        av_buffer_unref(&ref);
}

// The CPU renderer draws the planar frame's rows in order, respecting the line
// sizes, with BT.601's colours; a frame of another size than the renderer
// (a resize the graph has not caught up with, or a frame made for the GPU
// path) is scaled to it. Without a frame it is black.
void TestVideo::cpuPixels_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::newRow("the renderer's size") << QSize(40, 20);
    QTest::newRow("twice as large") << QSize(80, 40);
    QTest::newRow("taller than a strip") << QSize(40, 200);
    QTest::newRow("odd height") << QSize(40, 21);
}
void TestVideo::cpuPixels()
{
    QFETCH(QSize, frameSize);
    QWidget area;
    MVideo *video = MVideo::Create(false, 1, &area);
    video->SetGeometry(QPoint(0, 0), QSize(40, 20));
    video->Show(40, 20);
    QImage empty = video->Widget()->grab().toImage();
    QCOMPARE(QColor(empty.pixel(20, 10)), QColor(Qt::black));

    const Yuv red{81, 90, 240}, blue{41, 240, 110};
    video->SetFrame(yuvFrame(frameSize.width(), frameSize.height(), red, blue));
    const QImage shot = video->Widget()->grab().toImage();
    QCOMPARE(shot.size(), QSize(40, 20));
    for (int x : {0, 20, 39}) {
        QVERIFY2(near(shot.pixel(x, 2), expected(red), GPU_TOLERANCE), qPrintable(describe(shot.pixel(x, 2))));
        QVERIFY2(near(shot.pixel(x, 17), expected(blue), GPU_TOLERANCE), qPrintable(describe(shot.pixel(x, 17))));
    }
    QCOMPARE(video->Drawn(), 1);
    delete video;
}

namespace {
// A half-transparent bar laid over part of the video, as the player's bars are.
class Bar : public QWidget
{
public:
    using QWidget::QWidget;
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor(0, 255, 0, 128));
    }
};
} // namespace

// In a shown window the renderer sits at an offset in the window's picture,
// with a bar above part of it: a whole repaint converts into the window's
// picture at the renderer's place, and a repaint of the bar alone (its
// label changed) brings back the video under it without touching the rows
// beside it. What the screen shows is read back.
void TestVideo::cpuDrawsInTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("even height") << QSize(40, 20);
    QTest::newRow("odd height") << QSize(41, 21);
}
void TestVideo::cpuDrawsInTheWindow()
{
    QFETCH(QSize, size);
    QWidget area;
    area.setAutoFillBackground(true);
    area.setPalette(QPalette(Qt::white));
    area.resize(100, 80);
    MVideo *video = MVideo::Create(false, 1, &area);
    const QPoint at(13, 7);
    video->SetGeometry(at, size);
    video->Show(size.width(), size.height());
    Bar bar(&area);
    bar.setGeometry(at.x() + 20, at.y() + 12, 40, 6);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    const Yuv red{81, 90, 240}, blue{41, 240, 110};
    auto screen = [&area] { return area.screen()->grabWindow(area.winId()).toImage(); };
    auto check = [&](const QImage &shot, const char *when) {
        const struct {
            QPoint place;
            QColor colour;
        } spots[] = {
            {at + QPoint(0, 0), expected(red)},
            {at + QPoint(size.width() - 1, 3), expected(red)},
            {at + QPoint(2, size.height() - 1), expected(blue)},
            {at + QPoint(10, 14), expected(blue)},                     // beside the bar, its rows
            {at - QPoint(1, 1), QColor(Qt::white)},                    // the area around the video
            {at + QPoint(size.width(), size.height()), QColor(Qt::white)},
            {at + QPoint(45, 15), QColor(0x80, 0xff, 0x80)},           // the bar beyond the video
        };
        for (const auto &spot : spots) {
            const QColor got = shot.pixelColor(spot.place);
            QVERIFY2(near(got, spot.colour, GPU_TOLERANCE),
                     qPrintable(QString("%1: (%2, %3) %4, not %5")
                                    .arg(when)
                                    .arg(spot.place.x())
                                    .arg(spot.place.y())
                                    .arg(describe(got), describe(spot.colour))));
        }
        // Under the bar: the video's blue with the bar's green over it.
        const QColor under = shot.pixelColor(at + QPoint(25, 15));
        QVERIFY2(under.green() > 100 && under.blue() > 100 && under.red() < 60, qPrintable(describe(under)));
    };
    video->SetFrame(yuvFrame(size.width(), size.height(), red, blue));
    QTRY_COMPARE(video->Drawn(), 1);
    QTRY_VERIFY(near(screen().pixelColor(at + QPoint(2, 2)), expected(red), GPU_TOLERANCE));
    check(screen(), "whole repaint");
    bar.repaint();
    check(screen(), "the bar repainted");
    delete video;
}

// A frame the converter cannot read (a hardware surface left over from the
// GPU path's decoder) is not read: the renderer stays black.
void TestVideo::cpuRefusesForeignFrames()
{
    QWidget area;
    MVideo *video = MVideo::Create(false, 1, &area);
    video->SetGeometry(QPoint(0, 0), QSize(64, 48));
    video->Show(64, 48);
    AVFrame *surface = yuvFrame(64, 48, {235, 128, 128}, {235, 128, 128});
    surface->format = AV_PIX_FMT_VAAPI;
    video->SetFrame(surface);
    const QImage shot = video->Widget()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(32, 24)), QColor(Qt::black));
    QCOMPARE(video->Drawn(), 0);
    delete video;
}

// The renderer's own accounting, which the playback comparison reports: each
// frame handed over while the window turns its event loop between frames is
// drawn once, however often it is painted again; a frame that a newer one
// replaces before any paint counts as replaced, not drawn.
void TestVideo::cpuFrameAccounting()
{
    QWidget area;
    area.resize(64, 48);
    MVideo *video = MVideo::Create(false, 1, &area);
    video->SetGeometry(QPoint(0, 0), QSize(64, 48));
    video->Show(64, 48);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    constexpr int STREAM = 10;
    for (int i = 1; i <= STREAM; ++i) {
        video->SetFrame(yuvFrame(64, 48, {16 + i, 128, 128}, {16, 128 + i, 128}));
        QTRY_COMPARE(video->Drawn(), i);
    }
    video->Widget()->repaint();
    QCOMPARE(video->Drawn(), STREAM);
    QCOMPARE(video->Replaced(), 0);
    QCOMPARE(video->Received(), STREAM);

    // Two frames within one turn of the event loop: the first is never shown.
    video->SetFrame(yuvFrame(64, 48, {17, 128, 128}, {17, 128, 128}));
    video->SetFrame(yuvFrame(64, 48, {18, 128, 128}, {18, 128, 128}));
    QTRY_COMPARE(video->Drawn(), STREAM + 1);
    QCOMPARE(video->Replaced(), 1);
    QCOMPARE(video->Received(), STREAM + 2);

    // Without a frame there is nothing to count.
    video->SetFrame(nullptr);
    video->Widget()->repaint();
    QCOMPARE(video->Received(), STREAM + 2);
    QCOMPARE(video->Drawn(), STREAM + 1);
    delete video;
}

void TestVideo::shaderSource_data()
{
    QTest::addColumn<bool>("gles");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("desktop") << false << 3 << "varying vec2 tOut;";
    QTest::newRow("ES high") << true << 1 << "precision highp float;varying vec2 tOut;";
    QTest::newRow("ES medium") << true << 2 << "precision mediump float;varying vec2 tOut;";
    QTest::newRow("ES low") << true << 3 << "precision lowp float;varying vec2 tOut;";
}

void TestVideo::shaderSource()
{
    QFETCH(bool, gles);
    QFETCH(int, quality);
    QFETCH(QString, prefix);
    const QString source = MVideoG::FragmentSource(gles, quality);
    QVERIFY2(source.startsWith(prefix), qPrintable(source));
    QCOMPARE(source.count("precision"), gles ? 1 : 0);
    QString compact = source;
    compact.remove('\t');
    QVERIFY(compact.contains("rgb=mat3(1.2,1.2,1.2,0,-0.40,2.00,1.6,-0.80,0)*yuv;"));
    QVERIFY(compact.endsWith("gl_FragColor=vec4(rgb,1);}"));
}

void TestVideo::gpuPixels_data()
{
    QTest::addColumn<Yuv>("top");
    QTest::addColumn<Yuv>("bottom");
    QTest::addColumn<bool>("es");
    QTest::newRow("grey over black") << Yuv{128, 128, 128} << Yuv{18, 128, 128} << false;
    QTest::newRow("red over blue") << Yuv{82, 90, 240} << Yuv{41, 240, 110} << false;
    QTest::newRow("green over light grey") << Yuv{145, 54, 34} << Yuv{210, 128, 128} << false;
    QTest::newRow("saturated colours clamp") << Yuv{250, 250, 10} << Yuv{5, 10, 250} << false;
    // OpenGL ES 2: the shader then declares its float precision, and the
    // padded planes are uploaded without a line size.
    QTest::newRow("ES red over blue") << Yuv{82, 90, 240} << Yuv{41, 240, 110} << true;
    QTest::newRow("ES saturated colours clamp") << Yuv{250, 250, 10} << Yuv{5, 10, 250} << true;
}

// The GPU renderer converts to the BT.601 colours, uploads rows by the line
// size, and shows the first row at the top.
void TestVideo::gpuPixels()
{
    if (!openGLAvailable())
        KV_SKIP("needs an X display with OpenGL");
    QFETCH(Yuv, top);
    QFETCH(Yuv, bottom);
    QFETCH(bool, es);
    QWidget area;
    MVideoG *gl = shownGpuRenderer(&area, es);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    if (es && !(gl->context() && gl->context()->isOpenGLES()))
        KV_SKIP("no OpenGL ES context here");
    if (es) {
        gl->makeCurrent();
        const QSurfaceFormat made = gl->context()->format();
        QVERIFY2(made.majorVersion() == 2 && !gl->context()->hasExtension("GL_EXT_unpack_subimage"),
                 qPrintable(QString("OpenGL ES %1.%2").arg(made.majorVersion()).arg(made.minorVersion())));
        gl->doneCurrent();
    }

    gl->SetFrame(yuvFrame(50, 40, top, bottom));
    const QImage shot = gl->grabFramebuffer();
    QCOMPARE(shot.size(), QSize(50, 40));
    for (int x : {2, 25, 47}) {
        const QColor up = shot.pixelColor(x, 6), down = shot.pixelColor(x, 33);
        QVERIFY2(near(up, expected(top), GPU_TOLERANCE),
                 qPrintable(describe(up) + " vs " + describe(expected(top))));
        QVERIFY2(near(down, expected(bottom), GPU_TOLERANCE),
                 qPrintable(describe(down) + " vs " + describe(expected(bottom))));
    }
    delete gl;
}

void TestVideo::gpuDrawsEveryDecodedForm_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("4:2:0") << int(AV_PIX_FMT_YUV420P);
    QTest::newRow("4:2:0 with alpha (VP8, VP9)") << int(AV_PIX_FMT_YUVA420P);
    QTest::newRow("two planes") << int(AV_PIX_FMT_NV12);
    QTest::newRow("10 bits") << int(AV_PIX_FMT_YUV420P10LE);
}

// The GPU path's graph turns every decoded 4:2:0 form into frames the GPU
// renderer draws in their colour, instead of a black picture.
void TestVideo::gpuDrawsEveryDecodedForm()
{
    if (!openGLAvailable())
        KV_SKIP("needs an X display with OpenGL");
    QFETCH(int, format);
    const Yuv colour{145, 54, 34};
    Overlay overlay;
    QCOMPARE(overlay.Set(Overlay::Default()), 0);
    overlay.Restart();
    AVCodecContext *codec = avcodec_alloc_context3(nullptr);
    codec->width = 50;
    codec->height = 40;
    codec->pix_fmt = AVPixelFormat(format);
    codec->sample_aspect_ratio = AVRational{1, 1};
    VideoGraph graph;
    graph.Build(codec, AVRational{1, 25}, overlay.First(), QSize(), true, 1);
    avcodec_free_context(&codec);
    AVFrame *in = decodedFrame(format, 50, 40, colour);
    graph.Feed(in, overlay);
    av_frame_free(&in);
    AVFrame *out = graph.Pull();
    QVERIFY(out);
    QVERIFY2(MVideoG::Drawable(out), av_get_pix_fmt_name(AVPixelFormat(out->format)));

    QWidget area;
    MVideoG *gl = shownGpuRenderer(&area);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    gl->SetFrame(out);
    const QColor shown = gl->grabFramebuffer().pixelColor(10, 10);
    QVERIFY2(near(shown, expected(colour), GPU_TOLERANCE), qPrintable(describe(shown)));
    delete gl;
}

// Without a frame (after a new video is announced) the GPU renderer is black.
void TestVideo::gpuWithoutFrameIsBlack()
{
    if (!openGLAvailable())
        KV_SKIP("needs an X display with OpenGL");
    QWidget area;
    MVideoG *gl = shownGpuRenderer(&area);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    gl->SetFrame(yuvFrame(50, 40, {210, 128, 128}, {210, 128, 128}));
    QVERIFY(near(gl->grabFramebuffer().pixelColor(25, 20), expected({210, 128, 128}), GPU_TOLERANCE));
    gl->Show(50, 40);
    const QColor after = gl->grabFramebuffer().pixelColor(25, 20);
    QVERIFY2(near(after, Qt::black, 0), qPrintable(describe(after)));
    delete gl;
}

// Moved into another window, the renderer gets a new OpenGL context and draws
// as before.
void TestVideo::gpuMovesToAnotherWindow()
{
    if (!openGLAvailable())
        KV_SKIP("needs an X display with OpenGL");
    const Yuv colour{82, 90, 240};
    QWidget first, second;
    MVideoG *gl = shownGpuRenderer(&first);
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    gl->SetFrame(yuvFrame(50, 40, colour, colour));
    QVERIFY(near(gl->grabFramebuffer().pixelColor(25, 20), expected(colour), GPU_TOLERANCE));

    second.resize(100, 80);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    gl->setParent(&second);
    gl->show();
    first.close();
    gl->SetFrame(yuvFrame(50, 40, colour, colour));
    const QColor after = gl->grabFramebuffer().pixelColor(25, 20);
    QVERIFY2(near(after, expected(colour), GPU_TOLERANCE), qPrintable(describe(after)));
    delete gl;
}

KV_TEST_MAIN(TestVideo)
#include "tst_video.moc"
