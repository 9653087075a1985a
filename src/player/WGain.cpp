/*
 * Couples a mute button with a slider that holds the gain; no second copy of the value is kept
 * here. A change of the slider, whether by the user, SetValue or ToggleMute, redraws the icon and
 * goes out as Changed.
 */
#include "player/WGain.h"

#include "player/SVGIconEngine.h"
#include "shell/BButton.h"
#include "shell/WSlider.h"

#include <QFile>
#include <QHBoxLayout>

WGain::WGain(QWidget *parent) : QWidget(parent)
{
    setFixedSize(NARROW, NARROW);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    button = new BButton("volume", tr("Mute/Unmute"), 24, 42, 0, 14, this);
    row->addWidget(button);
    slider = new WSlider(0, 100, 50, this);
    slider->setFixedHeight(28);
    slider->hide();
    row->addWidget(slider, 0, Qt::AlignTop);

    QFile file(":/img/volume.svg");
    if (file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    // Connected before Changed, so the icon already shows the new level when listeners hear of it.
    connect(slider, &WSlider::valueChanged, this, &WGain::UpdateIcon);
    connect(slider, &WSlider::valueChanged, this, &WGain::Changed);
    connect(button, &BButton::clicked, this, &WGain::ToggleMute);
}

void WGain::SetValue(int value, bool relative)
{
    slider->setValue(relative ? slider->value() + value : value);
}

int WGain::Value() const
{
    return slider->value();
}

QByteArray WGain::IconText(const QByteArray &svg, int value)
{
    QString text = QString::fromUtf8(svg);
    // For 25 the two opacities become 0.5 and -0.5, for 75 they become 1.5 and 0.5. SVG clamps
    // opacity to the range 0 to 1, so the outer wave appears only above 50.
    text.replace("opacity: 1;", QString("opacity: %1;").arg(value / 50.0));
    text.replace("opacity: 0;", QString("opacity: %1;").arg((value - 50) / 50.0));
    return text.toUtf8();
}

void WGain::UpdateIcon(int value)
{
    if (svg.isEmpty())
        return;
    button->setIcon(QIcon(new SVGIconEngine(IconText(svg, value))));
}

void WGain::ToggleMute()
{
    // The level before muting is not remembered, so unmuting goes to 50.
    slider->setValue(slider->value() <= 0 ? 50 : 0);
}

void WGain::enterEvent(QEvent *)
{
    setFixedWidth(WIDE);
    slider->show();
}

void WGain::leaveEvent(QEvent *)
{
    slider->hide();
    setFixedWidth(NARROW);
}
