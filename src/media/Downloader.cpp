#include "media/Downloader.h"

#include "media/Decoder.h"
#include "media/EX.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStorageInfo>

namespace {
// Server numbers 0..9 in a mask.
constexpr int SERVER_COUNT = 10;
// Poll interval while waiting for an outstanding reply, and retry pause step.
constexpr int STEP_MS = 50;
// Transfer time-out: one more second every two passes through the list, at most 20 s.
constexpr int TIMEOUT_STEP_MS = 1000;
constexpr int TIMEOUT_MAX_MS = 20000;
// Retry pause grows with the passes up to this factor (2 x 9 + 2 = 20 steps, 1 s).
constexpr int PAUSE_GROWTH_MAX = 9;
// A pause longer than this many steps (from the eleventh pass on) is shown to the user.
constexpr int PAUSE_MESSAGE_STEPS = 10;
// Protocol version sent as v.
constexpr int PROTOCOL_VERSION = 32;
// One MiB, the unit of the free-space shortfall.
constexpr qint64 MIB = 1048576;
} // namespace

Downloader::Downloader(Decoder *decoder, QFile *file) : decoder(decoder), file(file) {}

void Downloader::CreateManager()
{
    if (manager)
        return;
    manager = new QNetworkAccessManager(this);
    manager->setAutoDeleteReplies(true);
}

void Downloader::SetPathPrefix(const QString &prefix)
{
    QMutexLocker lock(&requestLock);
    pathPrefix = prefix;
}

QString Downloader::Message() const
{
    QMutexLocker lock(&messageLock);
    return message;
}

void Downloader::setMessage(const QString &text)
{
    QMutexLocker lock(&messageLock);
    message = text;
}

bool Downloader::Start(const QString &name, qint64 expected, int serverMask)
{
    error = 0;
    counter = 0;
    stop = false;
    dataReady = false;
    setMessage(QString());
    qint64 held;
    {
        QMutexLocker lock(&fileLock);
        held = file->size();
    }
    format = 3;
    offset = held;
    size = expected;
    if (held >= expected) {
        dataReady = true;
        return true;
    }
    checkFreeSpace(expected, held);
    QVector<int> list;
    const int mask = qMax(serverMask, 1);
    for (int i = 0; i < SERVER_COUNT; ++i) {
        if (mask & (1 << i))
            list.append(i);
    }
    for (int k = list.size() - 1; k >= 1; --k)
        std::swap(list[k], list[int(QRandomGenerator::global()->bounded(k + 1))]);
    const int run = ++generation;
    {
        QMutexLocker lock(&requestLock);
        servers = list;
        remotePath = pathPrefix + name + ".lumo";
    }
    QMetaObject::invokeMethod(this, [this, run] { request(run); }, Qt::QueuedConnection);
    dataReady = held > 0;
    return held > 0;
}

void Downloader::checkFreeSpace(qint64 expected, qint64 held) const
{
    const QStorageInfo volume(QFileInfo(*file).absolutePath());
    const qint64 shortfall = (expected - held) - volume.bytesAvailable();
    if (volume.isValid() && shortfall > 0)
        throw EX(14, int(qMin<qint64>(shortfall / MIB, INT_MAX)), volume.rootPath() + QChar(0x200E));
}

void Downloader::Request()
{
    request(generation);
}

QString Downloader::hostFor(int count, int listSize) const
{
    const int s = servers.at(count % listSize);
    return QStringLiteral("http://dl%1").arg(2 * s + (count / listSize) % 2);
}

void Downloader::request(int run)
{
    QMutexLocker lock(&requestLock);
    if (stop || run != generation || reply)
        return;
    if (servers.isEmpty()) {
        error = 580;
        return;
    }
    busy = true;
    const int count = counter;
    const int n = servers.size();
    const int listIndex = count % n;
    const QString host = hostFor(count, n);
    const QString url = host + remotePath
        + QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4").arg(offset).arg(count).arg(format).arg(PROTOCOL_VERSION);
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(qMin(TIMEOUT_STEP_MS * (count / (2 * n) + 1), TIMEOUT_MAX_MS));
    counter = count + 1;
    reply = manager->get(req);
    QNetworkReply *r = reply;
    const qint64 sentAt = offset;
    connect(r, &QNetworkReply::readyRead, this, [this, r] { onData(r); });
    connect(r, &QNetworkReply::finished, this,
            [this, r, host, listIndex, n, sentAt, run] { onFinished(r, host, listIndex, n, sentAt, run); });
}

void Downloader::onData(QNetworkReply *r)
{
    if (stop) {
        r->abort();
        return;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError || status > 299)
        return;
    setMessage(QString());
    const QByteArray data = r->readAll();
    if (data.isEmpty())
        return;
    bool written;
    {
        QMutexLocker lock(&fileLock);
        written = !stop && file->seek(offset) && file->write(data) == data.size();
        if (written)
            offset += data.size();
    }
    if (!written) {
        if (!stop)
            error = 13;
        stop = true;
        r->abort();
        return;
    }
    dataReady = true;
    if (decoder)
        decoder->UpdateProgress();
}

void Downloader::onFinished(QNetworkReply *r, const QString &host, int listIndex, int listSize,
                            qint64 sentAt, int run)
{
    const QNetworkReply::NetworkError e = r->error();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply == r)
        reply = nullptr;
    // busy stays set while the decision may still touch the file, so that
    // Abort never returns (and the file is never closed) under our feet.
    const Next next = decide(e, status, host, listIndex, listSize, sentAt, run);
    busy = false;
    if (next == Next::None)
        return;
    if (next == Next::AfterPause && !pause(listSize))
        return;
    request(run);
}

Downloader::Next Downloader::decide(QNetworkReply::NetworkError e, int status, const QString &host,
                                    int listIndex, int listSize, qint64 sentAt, int run)
{
    if (stop || run != generation)
        return Next::None;
    if (e == QNetworkReply::NoError && status < 300) {
        // Clean end: the run is over when the file is complete; otherwise go on
        // from the new offset (after the pause when nothing came), so that
        // playback never stalls on a reply that ended early.
        if (offset >= size)
            return Next::None;
        return offset == sentAt ? Next::AfterPause : Next::Now;
    }
    if (status >= 300 && status <= 399) {
        if (listIndex < servers.size())
            servers.removeAt(listIndex);
        return Next::Now;
    }
    if (status == 500)
        return restartFromZero() ? Next::Now : Next::None;
    if (status > 500) {
        error = status;
        return Next::None;
    }
    if (pauseSteps(listSize) > PAUSE_MESSAGE_STEPS) {
        setMessage(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                       .arg(int(e))
                       .arg(host));
    }
    return Next::AfterPause;
}

bool Downloader::restartFromZero()
{
    QMutexLocker lock(&fileLock);
    format = 3;
    offset = 0;
    if (!file->resize(0)) {
        error = 13;
        return false;
    }
    return true;
}

int Downloader::pauseSteps(int listSize) const
{
    const int k = qMin(counter / (2 * qMax(listSize, 1)), PAUSE_GROWTH_MAX);
    return 2 * k + 2;
}

bool Downloader::pause(int listSize)
{
    const int steps = pauseSteps(listSize);
    for (int i = 0; i < steps && !stop; ++i)
        QThread::msleep(STEP_MS);
    return !stop;
}

void Downloader::Abort()
{
    QMutexLocker lock(&requestLock);
    stop = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (reply)
                reply->abort();
        },
        Qt::QueuedConnection);
    while (busy)
        QThread::msleep(STEP_MS);
}
