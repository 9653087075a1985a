#include "platform/StayOnTop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

bool StayOnTop::supported()
{
    return !QGuiApplication::platformName().startsWith("wayland");
}

void StayOnTop::apply(QWidget *window, bool on)
{
    if (!supported())
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // QWidget::setWindowFlags would hide and re-create the window; the flags are
    // recorded on the widget and handed to the native window directly instead.
    window->overrideWindowFlags(flags);
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(flags);
}

QString StayOnTop::toolTip(const QString &normal)
{
    if (supported())
        return normal;
    return QCoreApplication::translate("Win", "Pin Unsupported.");
}
