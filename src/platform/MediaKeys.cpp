/*
 * Puts the two MPRIS adaptors on a bus under one object path and passes their requests on as this
 * object's own signals. The adaptors are created and connected before registration. If the bus,
 * the name or the object cannot be had, onBus stays false and the destructor leaves the bus alone.
 */
#include "platform/MediaKeys.h"

#include "platform/MprisPlayer.h"
#include "platform/MprisRoot.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDebug>

MediaKeys::MediaKeys(QObject *parent) : MediaKeys(QDBusConnection::sessionBus(), parent)
{
}

MediaKeys::MediaKeys(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus(bus)
{
    auto *root = new MprisRoot(this);
    player = new MprisPlayer(this);
    connect(root, &MprisRoot::RaiseRequested, this, &MediaKeys::Raise);
    connect(player, &MprisPlayer::CommandRequested, this, &MediaKeys::Command);
    registerOnBus();
}

MediaKeys::~MediaKeys()
{
    if (!onBus)
        return;
    bus.unregisterObject(PATH);
    bus.unregisterService(service);
}

void MediaKeys::registerOnBus()
{
    if (!bus.isConnected())
        return;
    service = SERVICE;
    if (!bus.registerService(service)) {
        // Another instance holds the plain name; MPRIS allows a per-process suffix.
        service = QString("%1.instance%2").arg(SERVICE).arg(QCoreApplication::applicationPid());
        if (!bus.registerService(service)) {
            qDebug() << "MediaKeys: no MPRIS name:" << bus.lastError().message();
            return;
        }
    }
    // ExportAdaptors publishes the child adaptors, not this object's own members. If that fails,
    // the name is given back, so it is not held without an object behind it.
    onBus = bus.registerObject(PATH, this, QDBusConnection::ExportAdaptors);
    if (!onBus)
        bus.unregisterService(service);
}

void MediaKeys::setPlaying(bool playing)
{
    player->setStatus(playing ? "Playing" : "Paused", bus, PATH);
}
