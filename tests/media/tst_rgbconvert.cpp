// The CPU path's RGB step: planar frames become "rgb32" of the same size with
// their own colour matrix and range, and what cannot be converted yields none.

#include "media/RgbConvert.h"
#include "support/TestEnv.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

// Single-colour frames pass through RgbConvert, and the resulting pixels are compared with the RGB
// expected for their matrix and range. A table drives the colour cases, each with a converter of
// its own; another test keeps one converter across frames of different sizes and a Free, and the
// last feeds it input that must yield null. The caller frees both the source and the returned
// frame. Both dimensions are even, so that halved chroma planes come out whole.
constexpr int W = 64, H = 48;
// Channel steps the scaler's rounding may differ by.
constexpr int TOLERANCE = 4;

// A planar frame of one colour.
AVFrame *planar(int format, int y, int u, int v, AVColorSpace space, AVColorRange range)
{
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them. The caller owns the frame.
    AVFrame *f = av_frame_alloc();
    f->format = format;
    f->width = W;
    f->height = H;
    f->colorspace = space;
    f->color_range = range;
    f->pts = 42;
    av_frame_get_buffer(f, 0);
    // Written row by row, since linesize may be larger than the visible width.
    for (int row = 0; row < H; ++row)
        memset(f->data[0] + row * f->linesize[0], y, W);
    // Chroma is filled as 4:2:0, 32 by 24 samples; a format with larger chroma planes needs them
    // filled again by the caller.
    for (int row = 0; row < H / 2; ++row) {
        memset(f->data[1] + row * f->linesize[1], u, W / 2);
        memset(f->data[2] + row * f->linesize[2], v, W / 2);
    }
    return f;
}

} // namespace

class TestRgbConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(TestEnv::openDatabase());
    }

    // Limited range, BT.601 unless the frame says otherwise; byte order B, G, R, A.
    void colours_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        // Unspecified matrix and range are passed on as they are, so these rows also pin the
        // defaults: BT.601 and limited range. Limited white, for instance, is (235 - 16) * 255 /
        // 219 = 255.
        const int yuv = AV_PIX_FMT_YUV420P, none = AVCOL_SPC_UNSPECIFIED, limited = AVCOL_RANGE_UNSPECIFIED;
        QTest::newRow("red") << yuv << 81 << 90 << 240 << none << limited << 1 << 255 << 0 << 0;
        QTest::newRow("green, bilinear") << yuv << 145 << 54 << 34 << none << limited << 2 << 0 << 255 << 1;
        QTest::newRow("blue, neighbour") << yuv << 41 << 240 << 110 << none << limited << 3 << 0 << 0 << 255;
        QTest::newRow("limited white") << yuv << 235 << 128 << 128 << none << limited << 1 << 255 << 255 << 255;
        QTest::newRow("full range: 235 stays grey") << yuv << 235 << 128 << 128 << none << int(AVCOL_RANGE_JPEG) << 1
                                                    << 235 << 235 << 235;
        QTest::newRow("BT.709 red read as 709") << yuv << 63 << 102 << 240 << int(AVCOL_SPC_BT709) << limited << 1
                                                << 255 << 0 << 0;
        // Same samples as the row above, so only the matrix differs: red is about 1.164 * (63 -
        // 16) + 1.596 * (240 - 128) = 233, where BT.709 gives 255.
        QTest::newRow("the same read as 601") << yuv << 63 << 102 << 240 << none << limited << 1 << 233 << 0 << 2;
        QTest::newRow("4:4:4 frame") << int(AV_PIX_FMT_YUV444P) << 81 << 90 << 240 << none << limited << 1 << 255
                                     << 0 << 0;
    }
    void colours()
    {
        QFETCH(int, format);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(int, quality);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        AVFrame *in = planar(format, y, u, v, AVColorSpace(space), AVColorRange(range));
        // planar() filled only chroma rows 0 to 23 and columns 0 to 31, so the pixel checked
        // below, row 24 and column 32, would otherwise have undefined chroma.
        if (format == AV_PIX_FMT_YUV444P) {   // chroma planes as wide and high as luma
            for (int row = 0; row < H; ++row) {
                memset(in->data[1] + row * in->linesize[1], u, W);
                memset(in->data[2] + row * in->linesize[2], v, W);
            }
        }
        RgbConvert convert;
        AVFrame *out = convert.Convert(in, quality);
        // Freed before the result is looked at, so the output has to hold its own pixels, and a
        // failed check does not leak the input.
        av_frame_free(&in);
        QVERIFY(out);
        QCOMPARE(out->format, int(AV_PIX_FMT_RGB32));
        QCOMPARE(QSize(out->width, out->height), QSize(W, H));
        QCOMPARE(out->pts, qint64(42));
        QVERIFY(out->linesize[0] >= W * 4);
        // The middle pixel, clear of the edges: 24 rows down and 32 * 4 = 128 bytes in. Red is
        // p[2] and blue p[0].
        const uint8_t *p = out->data[0] + (H / 2) * out->linesize[0] + (W / 2) * 4;
        const QString got = QString("%1 %2 %3").arg(p[2]).arg(p[1]).arg(p[0]);
        QVERIFY2(qAbs(p[2] - r) <= TOLERANCE, qPrintable(got));
        QVERIFY2(qAbs(p[1] - g) <= TOLERANCE, qPrintable(got));
        QVERIFY2(qAbs(p[0] - b) <= TOLERANCE, qPrintable(got));
        av_frame_free(&out);
    }

    // Frames of a new size, matrix or range in turn use a scaler made for
    // each; the pictures of the earlier size stay valid while held.
    void changesBetweenFrames()
    {
        RgbConvert convert;
        AVFrame *red = planar(AV_PIX_FMT_YUV420P, 81, 90, 240, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED);
        AVFrame *first = convert.Convert(red, 1);
        QVERIFY(first);
        AVFrame *small = av_frame_alloc();
        small->format = AV_PIX_FMT_YUV420P;
        small->width = 32;
        small->height = 16;
        av_frame_get_buffer(small, 0);
        // Whole lines, padding included, are filled: 16 luma rows and 8 for each chroma plane,
        // giving limited-range white.
        memset(small->data[0], 235, size_t(small->linesize[0]) * 16);
        memset(small->data[1], 128, size_t(small->linesize[1]) * 8);
        memset(small->data[2], 128, size_t(small->linesize[2]) * 8);
        AVFrame *second = convert.Convert(small, 1);
        QVERIFY(second);
        QCOMPARE(QSize(second->width, second->height), QSize(32, 16));
        // Byte 20 is the blue of the sixth pixel in the top row; in white every colour channel is
        // 255.
        QVERIFY(qAbs(second->data[0][4 * 5] - 255) <= TOLERANCE);
        convert.Free();   // the frames keep their pictures
        // Byte 2 is the red of the first pixel, read after both a conversion at another size and
        // Free.
        QVERIFY(qAbs(first->data[0][2] - 255) <= TOLERANCE);
        // The converter must work again after Free, here with another quality too.
        AVFrame *third = convert.Convert(red, 2);
        QVERIFY(third);
        QCOMPARE(QSize(third->width, third->height), QSize(W, H));
        // The list holds copies of the pointers, so av_frame_free clears only the loop variable;
        // the names above must not be used afterwards.
        for (AVFrame *f : {red, first, small, second, third})
            av_frame_free(&f);
    }

    void nothingToConvert()
    {
        RgbConvert convert;
        QVERIFY(!convert.Convert(nullptr, 1));
        AVFrame *empty = av_frame_alloc();   // no size, no planes
        QVERIFY(!convert.Convert(empty, 1));
        av_frame_free(&empty);
    }
};

KV_TEST_MAIN(TestRgbConvert)
#include "tst_rgbconvert.moc"
