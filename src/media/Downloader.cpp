#include "media/Downloader.h"

#include "media/Decoder.h"
#include "media/EX.h"
#include "shell/Logging.h"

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
// Replies in a row that bring nothing at the offset (an empty body, a body that
// starts elsewhere) before the run ends: a few retries ride out a passing fault.
constexpr int STALLS_MAX = 5;
// Restarts from byte 0 after HTTP 500 in a row before the run ends with 500.
constexpr int RESTARTS_MAX = 4;
// One MiB, the unit of the free-space shortfall.
constexpr qint64 MIB = 1048576;
// Bytes of a reply held in memory before the network layer stops reading the
// socket. Without a limit its thread reads a body without end for as long as
// the server sends it (every byte queued to us), never getting to the abort
// of the reply, and the host's next requests wait behind it.
constexpr qint64 READ_BUFFER = MIB;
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
    // A new run before anything else: a reply or a retry pause of the previous
    // run that is still under way belongs to another file and ends unheard.
    int run;
    {
        QMutexLocker lock(&requestLock);
        QMutexLocker fileLocker(&fileLock);
        run = ++generation;
    }
    error = 0;
    errorValue = 0;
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
    {
        QMutexLocker lock(&requestLock);
        servers = list;
        remotePath = pathPrefix + name + ".lumo";
    }
    // Set before the request goes out: a small file can arrive whole before
    // this thread runs again, and a later false would then never be undone.
    dataReady = held > 0;
    QMetaObject::invokeMethod(this, [this, run] {
        restarts = 0;
        stalls = 0;
        request(run);
    }, Qt::QueuedConnection);
    return held > 0;
}

void Downloader::checkFreeSpace(qint64 expected, qint64 held) const
{
    const QStorageInfo volume(QFileInfo(*file).absolutePath());
    const qint64 shortfall = (expected - held) - volume.bytesAvailable();
    if (volume.isValid() && shortfall > 0)
        throw EX(EX::DISK_FULL, int(qMin<qint64>(shortfall / MIB, INT_MAX)), volume.rootPath() + QChar(0x200E));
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
        giveUp(NoServer, QString());
        return;
    }
    busy = true;
    const int count = counter;
    const int n = servers.size();
    auto x = std::make_shared<Exchange>();
    x->run = run;
    x->host = hostFor(count, n);
    x->listIndex = count % n;
    x->listSize = n;
    x->sentAt = offset;
    const QString url = x->host + remotePath
        + QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4").arg(x->sentAt).arg(count).arg(format).arg(PROTOCOL_VERSION);
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(qMin(TIMEOUT_STEP_MS * (count / (2 * n) + 1), TIMEOUT_MAX_MS));
    counter = count + 1;
    reply = manager->get(req);
    reply->setReadBufferSize(READ_BUFFER);
    QNetworkReply *r = reply;
    connect(r, &QNetworkReply::readyRead, this, [this, r, x] { onData(r, *x); });
    connect(r, &QNetworkReply::finished, this, [this, r, x] { onFinished(r, *x); });
}

void Downloader::onData(QNetworkReply *r, Exchange &x)
{
    if (stop || x.run != generation || x.filled) {
        r->abort();
        return;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() != QNetworkReply::NoError || status > 299)
        return;
    if (!x.checked) {
        x.checked = true;
        x.broken = !startsAtOffset(r, x.sentAt);
    }
    if (x.broken) {
        r->abort();
        return;
    }
    setMessage(QString());
    const QByteArray data = r->readAll();
    if (data.isEmpty())
        return;
    if (!write(data, x.run)) {
        r->abort();
        return;
    }
    restarts = 0;
    stalls = 0;
    dataReady = true;
    if (decoder)
        decoder->UpdateProgress();
    if (offset >= size) {
        // Whatever the server sends beyond the item's size is not the item's.
        x.filled = true;
        r->abort();
    }
}

// Writes at the offset, clipped at the item's size, for the current run only.
// False when nothing more of the reply is to be written: the run is over or
// stopped, or the write failed (error 13).
bool Downloader::write(QByteArray data, int run)
{
    QMutexLocker lock(&fileLock);
    if (stop || run != generation)
        return false;
    data.truncate(int(qBound<qint64>(0, size - offset, data.size())));
    const bool intact = fileIntact();
    if (!intact || !file->seek(offset) || file->write(data) != data.size()) {
        qCWarning(lcEngine) << "media file not written:" << file->fileName()
                            << (intact ? file->errorString() : QStringLiteral("cut or removed meanwhile"));
        errorValue = file->error() != QFileDevice::NoError ? int(file->error()) : int(QFileDevice::WriteError);
        stop = true;
        error = WriteFailed;
        return false;
    }
    offset += data.size();
    return true;
}

// Under fileLock: the file still holds every byte fetched so far and is still
// the file at its path. Bytes written into a file that was cut would follow a
// hole of zeros the reader takes for media; into a file removed (with its
// folder, while it plays) they would be lost with it.
bool Downloader::fileIntact() const
{
    return file->size() >= offset && file->exists();
}

// Where the reply says its body starts must be where the request asked: a
// Content-Range start, or, without one, a body as long as the whole item sent
// for a later offset (the server ignored the offset and sent it from byte 0).
bool Downloader::startsAtOffset(QNetworkReply *r, qint64 sentAt) const
{
    const QByteArray range = r->rawHeader("Content-Range").trimmed();
    if (!range.isEmpty()) {
        if (!range.startsWith("bytes "))
            return false;
        bool ok = false;
        const qint64 first = range.mid(6, range.indexOf('-') - 6).trimmed().toLongLong(&ok);
        return ok && first == sentAt;
    }
    if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 206)
        return false;   // a part that does not say which
    bool ok = false;
    const qint64 length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return !(ok && sentAt > 0 && length == size);
}

void Downloader::onFinished(QNetworkReply *r, const Exchange &x)
{
    const QNetworkReply::NetworkError e = r->error();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply == r)
        reply = nullptr;
    // busy stays set while the decision may still touch the file, so that
    // Abort never returns (and the file is never closed) under our feet.
    const Next next = decide(e, status, x);
    busy = false;
    if (next == Next::None)
        return;
    if (next == Next::AfterPause && !pause(x.listSize))
        return;
    request(x.run);
}

Downloader::Next Downloader::decide(QNetworkReply::NetworkError e, int status, const Exchange &x)
{
    if (stop || x.run != generation || x.filled)
        return Next::None;
    if (x.broken)
        return stalled(BadReplies, QCoreApplication::translate(
                                       "QObject", "The server sends parts of this file that do not fit. Try again later."));
    if (e == QNetworkReply::NoError && status < 300) {
        // Clean end: the run is over when the file is complete; otherwise go on
        // from the new offset (after the pause when nothing came), so that
        // playback never stalls on a reply that ended early.
        if (offset >= size)
            return Next::None;
        return offset == x.sentAt ? stalled(FileShort, QString()) : Next::Now;
    }
    if (status >= 300 && status <= 399) {
        if (x.listIndex < servers.size())
            servers.removeAt(x.listIndex);
        return Next::Now;
    }
    if (status == 500)
        return restartFromZero(x);
    if (status > 500) {
        giveUp(status, QString());
        return Next::None;
    }
    if (pauseSteps(x.listSize) > PAUSE_MESSAGE_STEPS) {
        setMessage(QCoreApplication::translate("QObject", "Error %1 while downloading from %2")
                       .arg(int(e))
                       .arg(x.host));
    }
    return Next::AfterPause;
}

// A reply that brought nothing at the offset: retried after the pause, until
// STALLS_MAX of them in a row end the run with failure.
Downloader::Next Downloader::stalled(int failure, const QString &text)
{
    if (++stalls < STALLS_MAX)
        return Next::AfterPause;
    giveUp(failure, text);
    return Next::None;
}

// 500: the server says its file changed; it is fetched again from byte 0
// after the pause. The bytes held stay in the file and are overwritten as the
// new ones arrive, so a passing server fault loses nothing.
Downloader::Next Downloader::restartFromZero(const Exchange &x)
{
    if (++restarts > RESTARTS_MAX) {
        giveUp(ServerFailing, QCoreApplication::translate(
                                  "QObject", "The server failed to send this file (HTTP 500). Try again later."));
        return Next::None;
    }
    {
        QMutexLocker lock(&fileLock);
        if (x.run != generation)
            return Next::None;
        format = 3;
        offset = 0;
    }
    stalls = 0;
    return Next::AfterPause;
}

// The text goes with the failure to the error panel (empty: the panel's own
// text for the code).
void Downloader::giveUp(int failure, const QString &text)
{
    setMessage(text);
    error = failure;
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
    {
        // The run is over: nothing of it writes again, whenever its pause ends.
        QMutexLocker fileLocker(&fileLock);
        ++generation;
    }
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
