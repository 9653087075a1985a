#include "DevConnection.h"

#include "DevRouter.h"
#include "DevState.h"

#include <QDateTime>
#include <QSslSocket>
#include <QUrl>

#include <limits>

namespace {

constexpr int kThrottleTickMs = 50;             // a throttled body is written in slices this far apart
constexpr qint64 kChunk = 256 * 1024;           // body bytes handed to the socket at a time
constexpr qint64 kHighWater = 1024 * 1024;      // keep at most about this much queued in the socket
constexpr int kMaxHead = 64 * 1024;             // a request head larger than this is refused
constexpr qint64 kMaxBody = 64 * 1024 * 1024;   // the service takes no body larger than this
constexpr char kTlsHandshake = 0x16;            // first byte of a TLS ClientHello record
constexpr char kFiller = 'x';                   // the bytes of an oversize body beyond the file
constexpr char kPad = ' ';                      // a padded reply's bytes (JSON stays valid)

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

DevConnection::DevConnection(qintptr descriptor, DevState *state, const QSslConfiguration &tls,
                             QObject *parent)
    : QObject(parent), socket(new QSslSocket(this)), state(state), tls(tls)
{
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QSslSocket::readyRead, this, &DevConnection::onReadyRead);
    connect(socket, &QSslSocket::disconnected, this, [this] {
        if (phase == Phase::Closed)
            deleteLater();   // a graceful close has flushed its bytes
        else
            close(true);
    });
    // Queued: under TLS, bytesWritten comes from inside the socket's own
    // encryption loop, which a body without end would otherwise never leave.
    connect(socket, &QSslSocket::bytesWritten, this, [this] {
        if (phase == Phase::Replying && !pacer.isActive())
            QMetaObject::invokeMethod(this, &DevConnection::pump, Qt::QueuedConnection);
    });
    idle.setSingleShot(true);
    idle.setInterval(state->idleTimeout());
    connect(&idle, &QTimer::timeout, this, [this] {
        if (phase != Phase::Replying)
            close(true);
    });
    pacer.setInterval(kThrottleTickMs);
    connect(&pacer, &QTimer::timeout, this, &DevConnection::pump);
    idle.start();
}

void DevConnection::onReadyRead()
{
    if (phase == Phase::FirstByte && !startTlsWhenAsked())
        return;
    if (phase == Phase::Closed)
        return;
    buffer += socket->readAll();
    idle.start();
    parse();
}

// Returns true when the bytes may be read as HTTP now.
bool DevConnection::startTlsWhenAsked()
{
    const QByteArray first = socket->peek(1);
    if (first.isEmpty())
        return false;
    phase = Phase::Head;
    if (first.at(0) != kTlsHandshake)
        return true;
    if (tls.isNull() || tls.localCertificate().isNull()) {
        close(true);
        return false;
    }
    request.tls = true;
    socket->setSslConfiguration(tls);
    socket->startServerEncryption();
    return false;   // readyRead comes again with the decrypted request
}

void DevConnection::parse()
{
    while (phase == Phase::Head || phase == Phase::Body) {
        if (phase == Phase::Head) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer.size() > kMaxHead)
                    close(true);
                return;
            }
            if (!parseHead(end))
                return;
            buffer.remove(0, end + 4);
            phase = Phase::Body;
        }
        if (buffer.size() < bodyLength)
            return;
        request.body = buffer.left(int(bodyLength));
        buffer.remove(0, int(bodyLength));
        finishRequest();
    }
}

bool DevConnection::parseHead(int headEnd)
{
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const bool tlsRequest = request.tls;
    request = DevRequest();
    request.tls = tlsRequest;
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1.")) {
        close(true);
        return false;
    }
    request.method = first.at(0);
    const QUrl url(QString::fromLatin1(first.at(1)), QUrl::StrictMode);
    const int mark = first.at(1).indexOf('?');
    request.rawPath = mark < 0 ? first.at(1) : first.at(1).left(mark);
    request.path = url.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(url);
    keepAlive = first.at(2) == "HTTP/1.1";
    bodyLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            bodyLength = value.toLongLong();
        else if (name.compare("Connection", Qt::CaseInsensitive) == 0)
            keepAlive = value.compare("close", Qt::CaseInsensitive) != 0
                && (keepAlive || value.compare("keep-alive", Qt::CaseInsensitive) == 0);
    }
    const QByteArray host = request.header("Host").toLower();
    const int colon = host.lastIndexOf(':');
    const bool hasPort = colon > 0 && !host.endsWith(']');
    request.host = QString::fromLatin1(hasPort ? host.left(colon) : host);
    request.hostPort = hasPort ? host.mid(colon + 1).toInt() : 0;
    request.receivedMs = QDateTime::currentMSecsSinceEpoch();
    if (bodyLength < 0 || bodyLength > kMaxBody
        || !request.header("Transfer-Encoding").isEmpty()) {
        reply(DevResponse::make(413, "bodies need a Content-Length below 64 MiB\n"));
        keepAlive = false;
        return false;
    }
    return true;
}

void DevConnection::finishRequest()
{
    phase = Phase::Replying;
    state->record(request);
    emit received(request);
    fault = DevFault();
    const bool faulted = state->takeFault(request, &fault);
    if (faulted && fault.refuse) {
        close(true);
        return;
    }
    DevResponse response = faulted && fault.status
        ? DevResponse::make(fault.status, {})
        : route();
    if (fault.loop) {
        const QByteArray query = request.query.isEmpty() ? QByteArray()
                                                         : '?' + request.query.toString(QUrl::FullyEncoded).toUtf8();
        response.headers.append({"Location", QByteArray(request.tls ? "https://" : "http://")
                                                  + request.header("Host") + request.rawPath + query});
    }
    if (faulted && fault.drop) {
        close(true);
        return;
    }
    if (fault.delayMs > 0)
        QTimer::singleShot(fault.delayMs, this, [this, response] { reply(response); });
    else
        reply(response);
}

// The routed reply, or, for a CDN file under a fault that moves its start,
// the file from another byte than the one asked for.
DevResponse DevConnection::route() const
{
    if ((!fault.whole && fault.from < 0) || request.cdnHost() < 0)
        return DevRouter::route(request, *state);
    DevRequest moved = request;
    const qint64 start = fault.whole ? 0 : fault.from;
    moved.query.removeAllQueryItems(QStringLiteral("bytes"));
    moved.query.addQueryItem(QStringLiteral("bytes"), QString::number(start));
    DevResponse r = DevRouter::route(moved, *state);
    if (r.status == 200 && !fault.whole) {
        const qint64 total = start + r.bodySize();
        r.status = 206;
        r.headers.append({"Content-Range", "bytes " + QByteArray::number(start) + '-'
                                               + QByteArray::number(total - 1) + '/' + QByteArray::number(total)});
    }
    return r;
}

void DevConnection::reply(const DevResponse &response)
{
    if (phase == Phase::Closed)
        return;
    phase = Phase::Replying;
    bodyEnd = response.bodySize();
    const bool endless = fault.extra < 0 || fault.chunked;
    const bool padded = fault.pad > 0 && request.method != "HEAD";
    const bool announced = fault.length >= 0;
    if (endless || padded || announced)
        keepAlive = false;   // the body ends when the connection does
    const qint64 length = bodyEnd + qMax<qint64>(0, fault.extra);
    writeHead(response, announced ? fault.length : endless || padded ? -1 : length);
    body = response.file.isEmpty() ? response.body : QByteArray();
    remaining = request.method == "HEAD" ? 0
        : endless                        ? std::numeric_limits<qint64>::max()
        : padded                         ? bodyEnd + fault.pad
        : announced                      ? bodyEnd
                                         : length;
    written = 0;
    source.close();
    if (!response.file.isEmpty() && remaining > 0) {
        source.setFileName(response.file);
        if (!source.open(QIODevice::ReadOnly) || !source.seek(response.fileOffset)) {
            close(true);   // the head promised a body that cannot be read
            return;
        }
    }
    if (fault.rate > 0)
        pacer.start();
    pump();
}

void DevConnection::writeHead(const DevResponse &response, qint64 length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reason(response.status) + "\r\n";
    for (const auto &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (fault.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
}

// Writes the next part of the body: as much as the socket takes (again on
// every bytesWritten), or one slice per tick when throttled; stops at the cut
// point and ends the connection there.
void DevConnection::pump()
{
    if (phase != Phase::Replying)
        return;
    qint64 allowance = fault.rate > 0 ? qMax<qint64>(1, fault.rate * kThrottleTickMs / 1000)
                                      : std::numeric_limits<qint64>::max();
    if (fault.cutAfter >= 0)
        allowance = qMin(allowance, fault.cutAfter - written);
    while (remaining > 0 && allowance > 0 && socket->bytesToWrite() < kHighWater) {
        const QByteArray chunk = nextChunk(qMin(qMin(remaining, allowance), kChunk));
        if (chunk.isEmpty()) {
            close(true);   // the file shrank or failed under us
            return;
        }
        if (fault.chunked)
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        else
            socket->write(chunk);
        written += chunk.size();
        remaining -= chunk.size();
        allowance -= chunk.size();
    }
    if (fault.cutAfter >= 0 && written >= fault.cutAfter && remaining > 0) {
        pacer.stop();
        close(false);   // flushes what was written, then ends the connection
        return;
    }
    if (remaining == 0) {
        if (fault.length >= 0)
            close(false);   // short of the announced length: the peer sees a cut body
        else
            endReply();
    }
}

QByteArray DevConnection::nextChunk(qint64 n)
{
    if (written >= bodyEnd)
        return QByteArray(int(n), fault.pad > 0 ? kPad : kFiller);
    n = qMin(n, bodyEnd - written);   // the filler starts in the next chunk
    if (source.isOpen())
        return source.read(n);
    return body.mid(int(written), int(n));
}

void DevConnection::endReply()
{
    pacer.stop();
    source.close();
    body.clear();
    if (!keepAlive) {
        close(false);
        return;
    }
    phase = Phase::Head;
    idle.start();
    if (!buffer.isEmpty())
        QTimer::singleShot(0, this, &DevConnection::parse);
}

void DevConnection::close(bool abort)
{
    if (phase == Phase::Closed)
        return;
    phase = Phase::Closed;
    pacer.stop();
    idle.stop();
    if (abort)
        socket->abort();
    else
        socket->disconnectFromHost();   // writes what is pending first, then disconnected
    if (abort || socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        QTimer::singleShot(idle.interval(), this, &QObject::deleteLater);   // a peer that never lets go
}
