#pragma once
// Flat icon button used in pane heads, bars and panels. GUI thread only.

#include <QPushButton>

class BButton : public QPushButton
{
    Q_OBJECT
public:
    // icon: resource name under ":/img/" without ".svg"; height 0 means equal to
    // width; padding: bottom padding in pixels (0: none).
    BButton(const QString &icon, const QString &toolTip, int iconSize, int width,
            int height = 0, int padding = 0, QWidget *parent = nullptr);

    // Replaces the icon by the resource ":/img/" + icon + ".svg".
    void SetIcon(const QString &icon);
};
