#pragma once
// Keeps a top-level window above the others without moving or resizing it.
// GUI thread only.

#include <QString>

class QWidget;

class StayOnTop
{
public:
    // False where the window system gives clients no such control (Wayland).
    static bool supported();
    // Sets or clears the stays-on-top state of a shown top-level window in place:
    // the native window is updated, not recreated, so it stays where it is.
    static void apply(QWidget *window, bool on);
    // The pin button's tool tip: its own text, or the note that the window
    // system does not allow it.
    static QString toolTip(const QString &normal);
};
