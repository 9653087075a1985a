#include "downloads/SDownloader.h"

#include "shell/Logging.h"
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QFileInfo>
#include <QUrl>

namespace {
// Bytes of a reply held in memory before the network layer stops reading the
// socket. Without a limit its thread reads a body without end for as long as
// the server sends it, never getting to the abort of the reply, and the
// host's next requests wait behind it.
constexpr qint64 READ_BUFFER = 1024 * 1024;

// The first byte position of a "Content-Range: bytes a-b/n" header, -1 when absent or unreadable.
qint64 rangeStart(const QNetworkReply *r)
{
    const QByteArray value = r->rawHeader("Content-Range");
    if (value.isEmpty())
        return -1;
    static const QRegularExpression re(QStringLiteral("^bytes\\s+(\\d+)-"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(value));
    return m.hasMatch() ? m.captured(1).toLongLong() : -2;
}
} // namespace

SDownloader::SDownloader()
{
    moveToThread(this);
}

SDownloader::~SDownloader()
{
    running = false;
    quit();
    wait();
}

void SDownloader::run()
{
    exec();
    reply = nullptr;   // the manager's child
    delete manager;
    manager = nullptr;
    file.close();
}

void SDownloader::setUp()
{
    manager = new QNetworkAccessManager();
    manager->setAutoDeleteReplies(true);
    // Server numbers are followed by hand, with their own host rule.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void SDownloader::begin(int id, const QString &tmpl, const QString &path, qint64 size)
{
    entry = id;
    resultCode = Ended;
    writeError = 0;
    fileLost = false;
    quickAnswers = 0;
    urlTemplate = tmpl;
    expected = size;
    file.close();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        finish(0, OpenFailed);
        return;
    }
    qint64 held = file.size();
    if (held == expected) {
        finish(1.0, Progress);
        return;
    }
    // A file longer than the entry cannot be the file the entry names (a
    // prefix of it would never be longer): it is fetched again from byte 0.
    if (held > expected) {
        qCWarning(lcDownloads) << "file longer than expected, fetched again:" << path << held << expected;
        if (!file.resize(0)) {
            finish(0, OpenFailed);
            return;
        }
        held = 0;
    }
    position = held;
    if (!file.seek(held)) {
        finish(progress(), OpenFailed);
        return;
    }
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() < expected - held) {
        finish(progress(), NoSpace);
        return;
    }
    report(progress(), Progress, 0);
    request(FORMAT_START, 0, 0);
}

void SDownloader::abort()
{
    if (reply)
        reply->abort();
}

void SDownloader::request(int f, int server, int attempt)
{
    const QString address = urlTemplate.arg(attempt % 2 ? QStringLiteral("s") : QString()).arg(server)
        + QStringLiteral("?r=%1&f=%2&v=%3&bytes=%4").arg(attempt).arg(f).arg(VERSION).arg(position);
    QNetworkRequest req(QUrl(address, QUrl::TolerantMode));
    req.setTransferTimeout(transferTimeoutMs);
    asked = position;
    QNetworkReply *r = manager->get(req);
    r->setReadBufferSize(READ_BUFFER);
    reply = r;
    connect(r, &QNetworkReply::readyRead, this, [this, r] { onReadyRead(r); });
    connect(r, &QNetworkReply::finished, this, [this, r, f, server, attempt] { onFinished(r, f, server, attempt); });
}

void SDownloader::onReadyRead(QNetworkReply *r)
{
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r != reply || !running || r->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        return;
    // Only a body that starts at the asked offset and fits the entry is written:
    // the file stays a prefix of the real file.
    if (position == asked) {
        const qint64 start = rangeStart(r);
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if ((start != -1 && start != asked) || (length.isValid() && asked + length.toLongLong() > expected)) {
            qCWarning(lcDownloads) << "reply does not start at" << asked << "or is longer than the file:"
                                   << r->rawHeader("Content-Range") << length;
            r->abort();
            return;
        }
    }
    const QByteArray bytes = r->read(qMin(r->bytesAvailable(), expected - position));
    if (!writeAll(bytes)) {
        resultCode = WriteFailed;
        r->abort();
        return;
    }
    if (!bytes.isEmpty())
        quickAnswers = 0;
    report(progress(), Progress, 0);
    // Bytes past the expected length are never written; the file is complete.
    if (position >= expected)
        r->abort();
}

bool SDownloader::writeAll(const QByteArray &bytes)
{
    // A file removed (with its course folder) or cut from outside would take
    // the bytes into nothing, or after a hole of zeros: the entry fails and
    // stays instead of finishing without its file.
    if (!file.exists() || file.size() < position) {
        writeError = QFileDevice::WriteError;
        fileLost = true;
        qCWarning(lcDownloads) << "file removed or cut while it was written:" << file.fileName();
        return false;
    }
    if (file.pos() != position && !file.seek(position)) {
        writeError = file.error();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            writeError = file.error();
            return false;
        }
        done += n;
        position += n;
    }
    return true;
}

void SDownloader::onFinished(QNetworkReply *r, int f, int server, int attempt)
{
    if (r != reply)
        return;
    reply = nullptr;
    const QNetworkReply::NetworkError error = r->error();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (error == QNetworkReply::SslHandshakeFailedError)
        manager->clearConnectionCache();   // a failed handshake spoils the cached connections
    if (position < expected && running && takeNext(error, status, f, server, attempt))
        return;
    finish(progress(), resultCode);
}

// Sends the next request of the attempt when the answer asks for one; false
// when the attempt ends (stopped, or a lasting error in resultCode).
bool SDownloader::takeNext(QNetworkReply::NetworkError error, int status, int f, int server, int attempt)
{
    // Retrying cannot bring a removed file back: the attempt ends with the error.
    if (fileLost)
        return false;
    // A server number is followed whether or not the toolkit calls it an error.
    if (status >= 300 && status < 400) {
        if (!quickAnswer())
            return false;
        request(f, status - 300, 0);
        return true;
    }
    if (status == 400) {
        if (!file.resize(0) || !file.seek(0)) {
            resultCode = NotEmptied;
            return false;
        }
        position = 0;
        if (!quickAnswer())
            return false;
        request(FORMAT_RESTART, 0, 0);
        return true;
    }
    if (status > 400) {
        resultCode = status;
        return false;
    }
    // A clean end that moved the file forward goes on from the new offset at once.
    if (error == QNetworkReply::NoError && position > asked) {
        request(f, server, attempt);
        return true;
    }
    // No answer, a broken transfer, a time-out, a failed write, or an answer
    // that brought nothing: retry after the pause, alternating http and https.
    if (error != QNetworkReply::NoError)
        qCInfo(lcDownloads) << "attempt" << attempt << "ended:" << error << status;
    if (!waitRetry())
        return false;
    request(f, server, attempt + 1);
    return true;
}

bool SDownloader::quickAnswer()
{
    if (++quickAnswers <= QUICK_ANSWERS)
        return true;
    return waitRetry();
}

bool SDownloader::waitRetry()
{
    waiting = true;
    const int steps = retryPauseMs / RETRY_STEP_MS;
    const int rest = retryPauseMs % RETRY_STEP_MS;
    for (int i = 0; i < steps && running; ++i)
        QThread::msleep(RETRY_STEP_MS);
    if (rest && running)
        QThread::msleep(rest);
    waiting = false;
    return running;
}

double SDownloader::progress() const
{
    return expected > 0 ? double(position) / double(expected) : 1.0;
}

void SDownloader::report(double p, int code, int argument)
{
    emit Report(p, entry, code, argument);
}

void SDownloader::finish(double p, int code)
{
    int argument = file.error();
    if (code == WriteFailed && writeError)
        argument = writeError;
    file.close();
    busy = false;
    report(p, code, argument);
}
