/*
 * Qt's adaptor mechanism exposes the properties and public slots to the bus, and the constant
 * getters declare what is supported. A Raise call leaves as RaiseRequested, while Quit does
 * nothing, in line with canQuit.
 */
#pragma once
// The org.mpris.MediaPlayer2 interface of the MPRIS service. GUI thread only.

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    // The parent must be the object registered on the bus, because adaptors are looked up among
    // its children.
    explicit MprisRoot(QObject *parent);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // Serves both list properties, so no URI scheme or MIME type is offered.
    QStringList none() const { return {}; }

public slots:
    void Raise();
    void Quit() {}

signals:
    void RaiseRequested();
};
