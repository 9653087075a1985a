#include "render/MImage.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

namespace {
// A soft backdrop: the picture's colours without its details.
constexpr qreal BLUR_RADIUS = 60;
// The backdrop is dimmed a little so that the picture stands out.
constexpr qreal BLUR_OPACITY = 0.8;
} // namespace

MImage::MImage(QWidget *parent)
    : QFrame(parent)
{
    hide();   // until a picture loads
}

void MImage::SetFolder(const QDir &dir)
{
    folder = dir;
}

void MImage::SetImage(const QString &name)
{
    // Names come from course documents: only plain names inside the folder are read.
    const bool plain = !name.isEmpty() && !name.contains('/') && !name.contains('\\')
                       && name != "." && name != "..";
    if (plain)
        picture.load(folder.filePath(name));
    if (!plain || picture.isNull()) {
        picture = blurred = QPixmap();
        hide();
        return;
    }
    blurred = Blurred(picture);
    show();
    update();
}

QPixmap MImage::Blurred(const QPixmap &source)
{
    // Qt's own blur, through the blur effect: normal quality, colour and alpha.
    QGraphicsScene scene;
    auto *item = new QGraphicsPixmapItem(source);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(BLUR_RADIUS);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);

    QPixmap out(source.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QRectF area(QPointF(0, 0), QSizeF(source.size()));
    scene.render(&p, area, area);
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
    p.setOpacity(BLUR_OPACITY);
    p.drawPixmap(BlurRect(size()), blurred);
    p.setOpacity(1);
    p.drawPixmap(PictureRect(size()), picture);
}
