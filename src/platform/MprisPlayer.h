#pragma once
// The org.mpris.MediaPlayer2.Player interface of the MPRIS service: play and
// pause reach the player like the media key; the rest is reported as unsupported.
// GUI thread only.

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit MprisPlayer(QObject *parent);

    QString playbackStatus() const { return status; }
    double one() const { return 1.0; }
    QVariantMap metadata() const;
    qlonglong position() const { return 0; }
    bool no() const { return false; }
    bool yes() const { return true; }

    // Changes PlaybackStatus and tells the bus (PropertiesChanged).
    void setStatus(const QString &value, QDBusConnection &bus, const QString &path);

public slots:
    void PlayPause() { emit CommandRequested(-1); }
    void Play() { emit CommandRequested(1); }
    void Pause() { emit CommandRequested(0); }
    void Stop() { emit CommandRequested(0); }
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

signals:
    // mode: -1 toggle, 0 pause, 1 play.
    void CommandRequested(int mode);
    void Seeked(qlonglong position);

private:
    QString status = "Stopped";
};
