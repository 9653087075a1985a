#include "render/MImage.h"

#include "shell/SafeImage.h"
#include "shell/SafePath.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

// Qt's own blur, the one behind QGraphicsBlurEffect (exported by Qt Widgets
// for Qt's other modules); it works on a QImage and so on any thread.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace {
// A soft backdrop: the picture's colours without its details.
constexpr qreal BLUR_RADIUS = 60;
// QGraphicsBlurEffect widens its radius by this factor before blurring; kept
// so that the backdrop looks as it did with the effect.
constexpr qreal EFFECT_RADIUS_SCALE = 1.5;
// The backdrop is dimmed a little so that the picture stands out.
constexpr qreal BLUR_OPACITY = 0.8;
} // namespace

MImage::MImage(QWidget *parent)
    : QFrame(parent)
{
    hide();   // until a picture loads
    connect(&blurring, &QFutureWatcher<QImage>::finished, this, [this] {
        const QFuture<QImage> done = blurring.future();
        if (done.isCanceled() || done.resultCount() == 0)
            return;   // the picture was cleared meanwhile
        blurred = QPixmap::fromImage(done.result());
        update();
        emit Backdrop();
    });
}

void MImage::SetFolder(const QDir &dir)
{
    folder = dir;
}

void MImage::SetImage(const QString &name)
{
    // Names come from course documents: only plain names inside the folder are read.
    const QString file = SafePath::dataFile(folder.path(), name);
    const QImage image = file.isEmpty() ? QImage() : SafeImage::load(file);
    if (image.isNull()) {
        Clear();
        hide();
        return;
    }
    picture = QPixmap::fromImage(image);
    blurred = QPixmap();
    blurring.setFuture(QtConcurrent::run(&MImage::Blurred, image));
    show();
    update();
}

void MImage::Clear()
{
    blurring.setFuture(QFuture<QImage>());
    picture = blurred = QPixmap();
}

QImage MImage::Blurred(const QImage &source)
{
    // As QGraphicsBlurEffect with its performance hint draws it.
    QImage work = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    qt_blurImage(&p, work, BLUR_RADIUS * EFFECT_RADIUS_SCALE, false, false);
    p.end();
    return out;
}

QRect MImage::BlurRect(QSize area)
{
    const int W = area.width(), H = area.height();
    const int L = qMax(W, H);
    const int k = L / 60;
    return QRect((W - L) / 2 - k, (H - L) / 2, L + k, L + 2 * k);
}

QRect MImage::PictureRect(QSize area)
{
    const int W = area.width(), H = area.height();
    const int S = qMin(W, H);
    const int t = S / 3;
    return QRect((W + t - S) / 2, (H + t - S) / 2, S - t, S - t);
}

void MImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                     | QPainter::SmoothPixmapTransform);
    if (!blurred.isNull()) {
        p.setOpacity(BLUR_OPACITY);
        p.drawPixmap(BlurRect(size()), blurred);
    }
    p.setOpacity(1);
    p.drawPixmap(PictureRect(size()), picture);
}
