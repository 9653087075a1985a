#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {
// How long a later start waits for the running program: connecting, and the
// answer that it took the argument (its event loop may be busy for a moment).
constexpr int CONNECT_MS = 1000;
constexpr int ANSWER_MS = 5000;
// How long a start waits while another one is deciding the same question.
constexpr int LOCK_MS = 10000;
const QByteArray ANSWER = "ok\n";
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), path(socketPath(dataFolder))
{
}

QString SingleInstance::socketPath(const QString &dataFolder)
{
    // The runtime folder belongs to the user alone (mode 0700), so no other
    // account can take the name or listen in.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8(),
                                                     QCryptographicHash::Sha256);
    return runtime + "/kestrova-" + QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::handOver(const QString &argument)
{
    // Two starts at the same moment: one decides at a time.
    QLockFile lock(path + ".lock");
    lock.tryLock(LOCK_MS);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(CONNECT_MS)) {
        const QString absolute = argument.isEmpty() ? QString() : QFileInfo(argument).absoluteFilePath();
        socket.write(absolute.toUtf8() + '\n');
        socket.waitForBytesWritten(ANSWER_MS);
        // A program that answers nothing still runs: a second one would share
        // its database and media files, so this one ends all the same.
        if (!socket.waitForReadyRead(ANSWER_MS) || socket.readAll() != ANSWER)
            qWarning("instance: the running program did not answer at %s", qPrintable(path));
        return true;
    }
    listen();
    return false;
}

bool SingleInstance::isListening() const
{
    return server && server->isListening();
}

bool SingleInstance::listen()
{
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered: a socket file left is that of a program that ended.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qWarning("instance: cannot listen at %s: %s", qPrintable(path), qPrintable(server->errorString()));
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket);
    }
}

// One line of UTF-8 per connection; anything longer is no argument of ours.
void SingleInstance::read(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MAX_MESSAGE)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MAX_MESSAGE + 1);
    if (!line.endsWith('\n')) {
        socket->abort();
        return;
    }
    socket->write(ANSWER);
    socket->disconnectFromServer();
    const QString argument = QString::fromUtf8(line.chopped(1));
    if (!delivering) {
        pending.append(argument);
        return;
    }
    emit Received(argument);
}

void SingleInstance::deliver()
{
    delivering = true;
    for (const QString &argument : qAsConst(pending))
        emit Received(argument);
    pending.clear();
}
