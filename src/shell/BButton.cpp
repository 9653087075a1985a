/*
 * Builds a flat, fixed-size push button whose picture is an SVG from the Qt resources.
 */
#include "shell/BButton.h"

BButton::BButton(const QString &icon, const QString &toolTip, int iconSize, int width, int height,
                 int padding, QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    // Without a focus policy, a click leaves keyboard input with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(toolTip);
    setFixedSize(width, height ? height : width);
    SetIcon(icon);
    setIconSize(QSize(iconSize, iconSize));
    setCursor(Qt::PointingHandCursor);
    if (padding)
        setStyleSheet("QPushButton {padding-bottom: " + QString::number(padding) + "}");
}

void BButton::SetIcon(const QString &icon)
{
    setIcon(QIcon(":/img/" + icon + ".svg"));
}
