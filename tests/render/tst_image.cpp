// The item picture: where the picture and its blurred backdrop go, what is
// drawn, when the widget hides, and that the backdrop is blurred off the GUI
// thread.
#include "render/MImage.h"
#include "shell/SafeImage.h"
#include "support/HostilePictures.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {
// Two-colour test picture: left half red, right half blue.
QImage halves(int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(220, 20, 20));
    for (int y = 0; y < size; ++y)
        for (int x = size / 2; x < size; ++x)
            img.setPixel(x, y, qRgb(20, 20, 220));
    return img;
}
} // namespace

class TestImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rects_data();
    void rects();
    void drawsPictureOverBlur();
    void blurSpreadsColours();
    void hidesWithoutPicture_data();
    void hidesWithoutPicture();
    void showsPlainNames();
    void blursOffTheGuiThread();

private:
    QTemporaryDir dir;
};

void TestImage::initTestCase()
{
    QVERIFY(dir.isValid());
    // The course's data folder, a subfolder in it and a picture outside it.
    QVERIFY(QDir().mkpath(dir.filePath("data/sub")));
    QVERIFY(halves(120).save(dir.filePath("data/pic.png")));
    QVERIFY(halves(40).save(dir.filePath("data/sub/in.png")));
    QVERIFY(halves(40).save(dir.filePath("outside.png")));
    QFile broken(dir.filePath("data/broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Hostile files in place of pictures.
    using namespace HostilePictures;
    QVERIFY(write(dir.filePath("data/huge.png"), pngHeader(100000, 100000)));
    QVERIFY(halves(2).scaled(SafeImage::MAX_SIDE + 8, 2).save(dir.filePath("data/wide.png")));
    QVERIFY(makeFifo(dir.filePath("data/pipe.png")));
    QVERIFY(QFile::link("/dev/zero", dir.filePath("data/zero.png")));
    QVERIFY(halves(40).save(dir.filePath("data/cover..v2.png")));
}

void TestImage::rects_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("blur");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("wide") << QSize(900, 600) << QRect(-15, -150, 915, 930) << QRect(250, 100, 400, 400);
    QTest::newRow("tall") << QSize(600, 900) << QRect(-165, 0, 915, 930) << QRect(100, 250, 400, 400);
    QTest::newRow("square") << QSize(300, 300) << QRect(-5, 0, 305, 310) << QRect(50, 50, 200, 200);
}

void TestImage::rects()
{
    QFETCH(QSize, area);
    QFETCH(QRect, blur);
    QFETCH(QRect, picture);
    QCOMPARE(MImage::BlurRect(area), blur);
    QCOMPARE(MImage::PictureRect(area), picture);
}

// In 900 x 600 the picture fills the 400 x 400 square at (250, 100) sharply;
// outside it the dimmed, blurred copy shows.
void TestImage::drawsPictureOverBlur()
{
    MImage image;
    image.SetFolder(QDir(dir.filePath("data")));
    image.resize(900, 600);
    QSignalSpy backdrop(&image, &MImage::Backdrop);
    image.SetImage("pic.png");
    QVERIFY(!image.isHidden());
    QVERIFY(backdrop.count() == 1 || backdrop.wait());
    const QImage shot = image.grab().toImage();
    QCOMPARE(QColor(shot.pixel(260, 300)), QColor(220, 20, 20));
    QCOMPARE(QColor(shot.pixel(640, 300)), QColor(20, 20, 220));
    QCOMPARE(QColor(shot.pixel(445, 110)), QColor(220, 20, 20));
    // The backdrop left of the square is reddish but not the picture's own colour.
    const QColor left = shot.pixelColor(100, 300);
    QVERIFY2(left.red() > left.blue() && left != QColor(220, 20, 20), qPrintable(left.name()));
    const QColor right = shot.pixelColor(800, 300);
    QVERIFY2(right.blue() > right.red() && right != QColor(20, 20, 220), qPrintable(right.name()));
}

// The blurred copy keeps the size and mixes the colours across the edge.
void TestImage::blurSpreadsColours()
{
    const QImage source = halves(120);
    const QImage blurred = MImage::Blurred(source);
    QCOMPARE(blurred.size(), source.size());
    const QColor middle = blurred.pixelColor(60, 60);
    QVERIFY2(qAbs(middle.red() - middle.blue()) < 60, qPrintable(middle.name()));
    QVERIFY(blurred.pixelColor(5, 60).red() > blurred.pixelColor(5, 60).blue());
}

void TestImage::hidesWithoutPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name") << "";
    QTest::newRow("missing file") << "nothing.png";
    QTest::newRow("not a picture") << "broken.jpg";
    // Names come from course documents and stay inside the folder.
    QTest::newRow("subfolder") << "sub/in.png";
    QTest::newRow("parent folder") << "../outside.png";
    QTest::newRow("absolute path") << dir.filePath("outside.png");
    QTest::newRow("encoded parent") << "%2e%2e%2foutside.png";
    QTest::newRow("header 100000 x 100000") << "huge.png";
    QTest::newRow("side over cap") << "wide.png";
    QTest::newRow("fifo") << "pipe.png";
    QTest::newRow("link to device") << "zero.png";
}

// A picture that does not load, or a name that is not a plain name in the
// folder, hides the widget, also after a picture was shown.
void TestImage::hidesWithoutPicture()
{
    QFETCH(QString, name);
    QWidget area;
    auto *image = new MImage(&area);
    image->SetFolder(QDir(dir.filePath("data")));
    image->SetImage("pic.png");
    QVERIFY(!image->isHidden());
    image->SetImage(name);
    QVERIFY(image->isHidden());
}

// A name with two dots inside is a plain name: the picture that the course
// service fetched under it is shown.
void TestImage::showsPlainNames()
{
    MImage image;
    image.SetFolder(QDir(dir.filePath("data")));
    image.SetImage("cover..v2.png");
    QVERIFY(!image.isHidden());
}

// With the thread pool busy, SetImage still returns with the picture shown;
// the backdrop follows once the pool gets to it.
void TestImage::blursOffTheGuiThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    pool->start([&gate] { gate.acquire(); });
    auto reopen = qScopeGuard([&] {   // also when a check fails: the pool must not stay blocked
        gate.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    });

    MImage image;
    image.SetFolder(QDir(dir.filePath("data")));
    image.resize(900, 600);
    QSignalSpy backdrop(&image, &MImage::Backdrop);
    image.SetImage("pic.png");
    QVERIFY(!image.isHidden());
    QVERIFY(image.Blurring());
    QCOMPARE(backdrop.count(), 0);
    const QColor before = image.grab().toImage().pixelColor(100, 300);   // no backdrop yet

    reopen.dismiss();
    gate.release();
    QVERIFY(backdrop.wait());
    pool->setMaxThreadCount(threads);
    const QColor left = image.grab().toImage().pixelColor(100, 300);
    QVERIFY2(left != before && left.red() > left.blue(), qPrintable(left.name()));
}

KV_TEST_MAIN(TestImage)
#include "tst_image.moc"
