/*
 * Supplies the application's name and desktop entry to the bus and turns a Raise call into a
 * signal for MediaKeys.
 */
#include "platform/MprisRoot.h"

#include "platform/MediaKeys.h"

#include <QCoreApplication>

MprisRoot::MprisRoot(QObject *parent) : QDBusAbstractAdaptor(parent)
{
}

QString MprisRoot::identity() const
{
    return QCoreApplication::applicationName();
}

QString MprisRoot::desktopEntry() const
{
    return MediaKeys::DESKTOP_ENTRY;
}

void MprisRoot::Raise()
{
    emit RaiseRequested();
}
