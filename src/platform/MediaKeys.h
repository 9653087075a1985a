#pragma once
// The media play/pause key and the desktop's player controls: an MPRIS2 service
// (org.mpris.MediaPlayer2.kestrova at /org/mpris/MediaPlayer2) on the session bus.
// Owned by the GUI thread; calls from the bus arrive on it.

#include <QDBusConnection>
#include <QObject>

class MprisPlayer;

class MediaKeys : public QObject
{
    Q_OBJECT
public:
    // Same id as the desktop file and QGuiApplication::desktopFileName.
    static constexpr const char *DESKTOP_ENTRY = "org.kestrova.Kestrova";
    static constexpr const char *SERVICE = "org.mpris.MediaPlayer2.kestrova";
    static constexpr const char *PATH = "/org/mpris/MediaPlayer2";

    // Registers on the user's session bus; without one nothing happens.
    explicit MediaKeys(QObject *parent = nullptr);
    // Registers on the given bus (tests pass a private one).
    MediaKeys(const QDBusConnection &bus, QObject *parent);
    ~MediaKeys() override;

    // Whether the service is on the bus.
    bool registered() const { return onBus; }
    // The name it holds (the plain name, or a per-process one when another
    // instance holds the plain name).
    QString serviceName() const { return service; }
    // PlaybackStatus follows the session: "Playing" or "Paused". GUI thread only.
    void setPlaying(bool playing);

signals:
    // Play (1), Pause (0) or PlayPause (-1) from the bus, as the hot key.
    void Command(int mode);
    // The desktop asks to show the window.
    void Raise();

private:
    void registerOnBus();

    QDBusConnection bus;
    MprisPlayer *player;
    QString service;
    bool onBus = false;
};
