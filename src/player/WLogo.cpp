#include "player/WLogo.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int LOGO_SIDE = 110;   // logo size in pixels

QPixmap logoPixmap(qreal ratio)
{
    // The logo is an SVG: read it at its final size so it stays sharp. The
    // format is named: a reader left to guess loads every image plug-in first.
    QImageReader reader(":/skin/logo", "svg");
    reader.setScaledSize(QSize(LOGO_SIDE, LOGO_SIDE) * ratio);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
} // namespace

WLogo::WLogo(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("background: #000");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();

    auto *logo = new QLabel(this);
    logo->setFixedSize(LOGO_SIDE, LOGO_SIDE);
    logo->setPixmap(logoPixmap(devicePixelRatioF()));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *name = new QLabel(QApplication::applicationName(), this);
    name->setFixedHeight(32);
    name->setStyleSheet("font-size: 32px; font-weight:bold; height: 5px");
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    auto *version = new QLabel(tr("Version %1").arg(QApplication::applicationVersion()), this);
    version->setStyleSheet("font-size: 15px");
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);
    column->addStretch();
}
