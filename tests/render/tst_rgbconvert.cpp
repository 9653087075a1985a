// The CPU renderer's RGB step: planar frames become "rgb32" of the same size
// with their own colour matrix and range, any band of rows exactly as the whole
// picture has it, and what cannot be converted writes nothing.

#include "render/RgbConvert.h"
#include "support/TestEnv.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QImage>
#include <QRandomGenerator>

namespace {

constexpr int W = 64, H = 48;
// Channel steps the scaler's rounding may differ by.
constexpr int TOLERANCE = 4;

// A planar frame of one colour.
AVFrame *planar(int format, int y, int u, int v, AVColorSpace space, AVColorRange range)
{
    AVFrame *f = av_frame_alloc();
    f->format = format;
    f->width = W;
    f->height = H;
    f->colorspace = space;
    f->color_range = range;
    f->pts = 42;
    av_frame_get_buffer(f, 0);
    for (int row = 0; row < H; ++row)
        memset(f->data[0] + row * f->linesize[0], y, W);
    for (int row = 0; row < H / 2; ++row) {
        memset(f->data[1] + row * f->linesize[1], u, W / 2);
        memset(f->data[2] + row * f->linesize[2], v, W / 2);
    }
    return f;
}

// A planar 4:2:0 frame of width x height whose every sample differs from its
// neighbours (so that a row or chroma line out of place shows).
AVFrame *pattern(int width, int height)
{
    AVFrame *f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    av_frame_get_buffer(f, 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane ? (height + 1) / 2 : height;
        const int columns = plane ? (width + 1) / 2 : width;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                f->data[plane][y * f->linesize[plane] + x] = uint8_t(x * 7 + y * 13 + plane * 50);
    }
    return f;
}

// Rows as long as the converter needs.
QImage rgbRows(int width, int rows)
{
    QImage image(int(RgbConvert::RowBytes(width) / 4), rows, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}

// The whole frame converted in one band.
QImage whole(RgbConvert &convert, const AVFrame *f)
{
    QImage image = rgbRows(f->width, f->height);
    if (!convert.Convert(f, image.bits(), image.bytesPerLine(), 0, f->height))
        return QImage();
    return image.copy(0, 0, f->width, f->height);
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
        const int yuv = AV_PIX_FMT_YUV420P, none = AVCOL_SPC_UNSPECIFIED, limited = AVCOL_RANGE_UNSPECIFIED;
        QTest::newRow("red") << yuv << 81 << 90 << 240 << none << limited << 1 << 255 << 0 << 0;
        QTest::newRow("green, bilinear") << yuv << 145 << 54 << 34 << none << limited << 2 << 0 << 255 << 1;
        QTest::newRow("blue, neighbour") << yuv << 41 << 240 << 110 << none << limited << 3 << 0 << 0 << 255;
        QTest::newRow("limited white") << yuv << 235 << 128 << 128 << none << limited << 1 << 255 << 255 << 255;
        QTest::newRow("full range: 235 stays grey") << yuv << 235 << 128 << 128 << none << int(AVCOL_RANGE_JPEG) << 1
                                                    << 235 << 235 << 235;
        QTest::newRow("BT.709 red read as 709") << yuv << 63 << 102 << 240 << int(AVCOL_SPC_BT709) << limited << 1
                                                << 255 << 0 << 0;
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
        if (format == AV_PIX_FMT_YUV444P) {   // chroma planes as wide and high as luma
            for (int row = 0; row < H; ++row) {
                memset(in->data[1] + row * in->linesize[1], u, W);
                memset(in->data[2] + row * in->linesize[2], v, W);
            }
        }
        RgbConvert convert;
        QVERIFY(convert.Prepare(in, quality));
        const QImage out = whole(convert, in);
        av_frame_free(&in);
        QVERIFY(!out.isNull());
        const QRgb p = out.pixel(W / 2, H / 2);
        const QString got = QString("%1 %2 %3 %4").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
        QVERIFY2(qAbs(qRed(p) - r) <= TOLERANCE, qPrintable(got));
        QVERIFY2(qAbs(qGreen(p) - g) <= TOLERANCE, qPrintable(got));
        QVERIFY2(qAbs(qBlue(p) - b) <= TOLERANCE, qPrintable(got));
        // Opaque: the window's picture takes these bytes as they are.
        QCOMPARE(out.convertToFormat(QImage::Format_ARGB32).pixel(W / 2, H / 2) >> 24, 0xffu);
    }

    // Any aligned band of rows comes out as the same rows of the whole
    // picture, every pixel written, and no byte above or below the band: even
    // and odd heights (an odd 4:2:0 picture converts its last row apart),
    // widths that are no multiple of 16 (the scaler's fast path stores whole
    // groups of 16 pixels: they show a shortfall or an overrun).
    void bandsMatchTheWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("quality");
        QTest::newRow("1280x720") << QSize(1280, 720) << 1;
        QTest::newRow("8 over a multiple of 16") << QSize(40, 20) << 1;
        QTest::newRow("4 over a multiple of 16") << QSize(1252, 704) << 1;
        QTest::newRow("odd height, bicubic") << QSize(1001, 563) << 1;
        QTest::newRow("odd height, neighbour") << QSize(640, 361) << 3;
        QTest::newRow("tiny") << QSize(17, 9) << 2;
    }
    void bandsMatchTheWhole()
    {
        QFETCH(QSize, size);
        QFETCH(int, quality);
        AVFrame *f = pattern(size.width(), size.height());
        RgbConvert convert;
        QVERIFY(convert.Prepare(f, quality));
        const QImage reference = whole(convert, f);
        QVERIFY(!reference.isNull());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (reference.pixel(x, y) == QColor(Qt::magenta).rgb())
                    QFAIL(qPrintable(QString("pixel (%1, %2) was not written").arg(x).arg(y)));
        const int align = convert.RowAlignment();
        auto *random = QRandomGenerator::global();
        for (int i = 0; i < 30; ++i) {
            int top = random->bounded(size.height());
            top -= top % align;
            int rows = 1 + random->bounded(size.height() - top);
            if (top + rows < size.height())
                rows = qMax(align, rows - rows % align);
            // One guard row above and below the band.
            QImage strip = rgbRows(size.width(), rows + 2);
            QVERIFY(convert.Convert(f, strip.scanLine(1), strip.bytesPerLine(), top, rows));
            const QString band = QString("rows %1..%2").arg(top).arg(top + rows);
            QVERIFY2(strip.copy(0, 1, size.width(), rows) == reference.copy(0, top, size.width(), rows),
                     qPrintable(band));
            const QImage untouched = rgbRows(size.width(), 1);
            for (int guard : {0, rows + 1})
                QVERIFY2(strip.copy(0, guard, strip.width(), 1) == untouched, qPrintable(band));
        }
        av_frame_free(&f);
    }

    // A new size or matrix makes a new scaler; a frame unlike the prepared one
    // is not converted with the old one.
    void changesBetweenFrames()
    {
        RgbConvert convert;
        AVFrame *red = planar(AV_PIX_FMT_YUV420P, 81, 90, 240, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED);
        AVFrame *small = pattern(32, 16);
        QVERIFY(convert.Prepare(red, 1));
        QVERIFY(whole(convert, small).isNull());
        QVERIFY(convert.Prepare(small, 1));
        QVERIFY(!whole(convert, small).isNull());
        QVERIFY(whole(convert, red).isNull());
        QVERIFY(convert.Prepare(red, 2));
        const QImage again = whole(convert, red);
        QVERIFY(!again.isNull());
        QVERIFY(qAbs(qRed(again.pixel(3, 3)) - 255) <= TOLERANCE);
        av_frame_free(&red);
        av_frame_free(&small);
    }

    // Frames and bands the converter refuses: nothing is written.
    void refused()
    {
        RgbConvert convert;
        QVERIFY(!convert.Prepare(nullptr, 1));
        AVFrame *empty = av_frame_alloc();   // no size, no planes
        QVERIFY(!convert.Prepare(empty, 1));
        empty->width = 64;
        empty->height = 48;
        empty->format = AV_PIX_FMT_YUV420P;
        QVERIFY(!convert.Prepare(empty, 1));   // a size but no picture
        av_frame_free(&empty);
        AVFrame *foreign = pattern(64, 48);
        foreign->format = AV_PIX_FMT_NB + 7;   // no format at all
        QVERIFY(!convert.Prepare(foreign, 1));
        av_frame_free(&foreign);

        AVFrame *f = pattern(64, 48);   // even height: bands start on even rows
        QVERIFY(convert.Prepare(f, 1));
        QCOMPARE(convert.RowAlignment(), 2);
        QImage image(64, 48, QImage::Format_RGB32);
        const struct {
            const char *what;
            qsizetype stride;
            int top, rows;
        } bands[] = {
            {"odd first row", 256, 1, 2},
            {"odd height inside the frame", 256, 2, 3},
            {"past the last row", 256, 40, 10},
            {"before the first row", 256, -2, 4},
            {"no rows", 256, 0, 0},
            {"rows shorter than the converter needs", 252, 0, 48},
        };
        QImage untouched(64, 48, QImage::Format_RGB32);
        untouched.fill(Qt::magenta);
        for (const auto &band : bands) {
            image.fill(Qt::magenta);
            QVERIFY2(!convert.Convert(f, image.bits(), band.stride, band.top, band.rows), band.what);
            QVERIFY2(image == untouched, band.what);
        }
        QVERIFY(!convert.Convert(f, nullptr, 256, 0, 48));
        QVERIFY(convert.Convert(f, image.bits(), 256, 46, 2));   // the last two rows
        av_frame_free(&f);
    }
};

KV_TEST_MAIN(TestRgbConvert)
#include "tst_rgbconvert.moc"
