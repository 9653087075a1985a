/*
 * Scales a picture to the label's width and derives the height from it on each resize.
 */
#include "lessons/LImage.h"

#include <QPixmap>

LImage::LImage(QWidget *parent) : QLabel(parent)
{
    setScaledContents(true);
    setMinimumSize(1, 1);
    setAlignment(Qt::AlignCenter);
}

void LImage::SetImage(const QImage &image)
{
    naturalWidth = image.width();
    naturalHeight = image.height();
    setPixmap(QPixmap::fromImage(image));
}

void LImage::resizeEvent(QResizeEvent *e)
{
    // A 400 by 300 picture at width 200 gets height 150. The 64-bit product can't overflow, and
    // the check avoids dividing by zero.
    if (naturalWidth != 0)
        setFixedHeight(int(qint64(width()) * naturalHeight / naturalWidth));
    QLabel::resizeEvent(e);
}
