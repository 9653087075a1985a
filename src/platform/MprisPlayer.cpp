/*
 * Supplies the track metadata and announces playback status changes, which an adaptor property
 * does not broadcast by itself.
 */
#include "platform/MprisPlayer.h"

#include <QDBusMessage>

MprisPlayer::MprisPlayer(QObject *parent) : QDBusAbstractAdaptor(parent)
{
}

QVariantMap MprisPlayer::metadata() const
{
    // The one mandatory key; the track is whatever item the window plays.
    return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
}

void MprisPlayer::setStatus(const QString &value, QDBusConnection &bus, const QString &path)
{
    if (value == status)
        return;
    // Stored before the signal is sent, so a client that reads the property on hearing it gets the
    // same value.
    status = value;
    QDBusMessage signal = QDBusMessage::createSignal(path, "org.freedesktop.DBus.Properties",
                                                     "PropertiesChanged");
    signal << QString("org.mpris.MediaPlayer2.Player") << QVariantMap{{"PlaybackStatus", status}}
           << QStringList();
    bus.send(signal);
}
