/*
 * Widens while the mouse is over it to make room for a slider, and shrinks back to the label on
 * leaving. Slider changes are passed on through Changed, but the label does not follow by itself:
 * whoever handles the signal must call SetText.
 */
#include "player/WRate.h"

#include "shell/WSlider.h"

#include <QHBoxLayout>
#include <QLabel>

WRate::WRate(QWidget *parent) : QWidget(parent)
{
    setFixedSize(NARROW, 40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 14);
    row->setSpacing(0);
    slider = new WSlider(0, 35, 5, this);
    slider->hide();
    row->addWidget(slider);
    label = new QLabel("1.0x", this);
    label->setStyleSheet("background: #DDD; color: #111; border-radius: 3px; font-size: 12px; "
                         "padding: 2px 3px; font-weight: bold");
    label->setFixedSize(36, 16);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignRight);
    connect(slider, &WSlider::valueChanged, this, &WRate::Changed);
}

void WRate::SetValue(int value, bool relative)
{
    slider->setValue(relative ? slider->value() + value : value);
}

int WRate::Value() const
{
    return slider->value();
}

void WRate::SetText(const QString &text)
{
    label->setText(text);
}

void WRate::enterEvent(QEvent *)
{
    // Widened before the slider appears: 170 less the label's 36 leaves 134 pixels for it.
    setFixedWidth(WIDE);
    slider->show();
}

void WRate::leaveEvent(QEvent *)
{
    slider->hide();
    setFixedWidth(NARROW);
}
