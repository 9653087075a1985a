#pragma once
// One running program per data folder. A second start hands its argument (a
// package file, or nothing) to the running one over a local socket in the
// user's runtime folder and exits; the running one raises its window and
// imports. Keyed on the data folder, so programs with separate data folders
// (tests, a second account) never meet. GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);

    // Hands argument (made absolute) to a running program of the same data
    // folder. True when one exists: this process should then end. Otherwise
    // this object starts listening and returns false. Blocks for a moment.
    bool handOver(const QString &argument);
    bool isListening() const;
    // The messages that arrived so far are emitted now, later ones at once
    // (the window exists from here on).
    void deliver();

    // The socket of a data folder: "<runtime folder>/kestrova-<hash>".
    static QString socketPath(const QString &dataFolder);
    // A message longer than this is no argument of ours: dropped.
    static constexpr int MAX_MESSAGE = 8192;

signals:
    // A later start's argument (an absolute path, or empty).
    void Received(const QString &argument);

private:
    bool listen();
    void accept();
    void read(QLocalSocket *socket);

    QString path;
    QLocalServer *server = nullptr;
    bool delivering = false;
    QStringList pending;
};
