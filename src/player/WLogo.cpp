#include "player/WLogo.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
constexpr int LOGO_SIDE = 110;   // logo size in pixels

QPixmap logoPixmap(qreal ratio)
{
    // The logo is an SVG: drawn at its final size so it stays sharp, by the
    // SVG renderer itself (an image reader would look up the image plug-ins
    // first, before the window shows).
    QSvgRenderer svg(QStringLiteral(":/skin/logo"));
    QPixmap pixmap(QSize(LOGO_SIDE, LOGO_SIDE) * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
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
