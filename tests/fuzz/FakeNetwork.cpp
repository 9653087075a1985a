/*
 * Each request gets a reply that holds its own copy of the status and body, and a zero-delay timer
 * then emits the signals of a finished download from the event loop. Handlers pull the bytes
 * through readData, and both the timer and abort end in finish, guarded by one flag so that
 * finished is emitted once.
 */
#include "fuzz/FakeNetwork.h"

#include <QNetworkReply>
#include <QTimer>

namespace {
class FakeReply : public QNetworkReply
{
public:
    FakeReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, int status,
              const QByteArray &body, QObject *parent)
        : QNetworkReply(parent), content(body)
    {
        setOperation(op);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentLengthHeader, content.size());
        // Every status from 400 up, 500 included, gives this same error; the body is still
        // delivered.
        if (status >= 400)
            setError(QNetworkReply::ContentNotFoundError, QStringLiteral("refused"));
        // Like a real reply, the answer comes after the request was made.
        QTimer::singleShot(0, this, [this] {
            if (done)
                return;
            emit metaDataChanged();
            // Slots run inside the emit and may abort the reply, so the flag is tested again after
            // each step.
            if (!done && !content.isEmpty()) {
                emit downloadProgress(content.size(), content.size());
                emit readyRead();
            }
            if (!done)
                finish();
        });
    }
    void abort() override
    {
        if (done)
            return;
        setError(QNetworkReply::OperationCanceledError, QStringLiteral("aborted"));
        content.clear();
        finish();
    }
    qint64 bytesAvailable() const override { return content.size() - at + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // A 10-byte body read 4 at a time yields 4, 4, 2, then 0 before the finish or -1 after it.
        const qint64 n = qMin(max, qint64(content.size()) - at);
        if (n <= 0)
            return done ? -1 : 0;
        memcpy(data, content.constData() + at, size_t(n));
        at += n;
        return n;
    }

private:
    void finish()
    {
        // Set before the signal, so an abort from a finished slot returns at once.
        done = true;
        setFinished(true);
        emit finished();
    }
    QByteArray content;
    qint64 at = 0;
    bool done = false;
};
} // namespace

QNetworkReply *FakeNetwork::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoing)
{
    ++requests;
    if (outgoing)
        outgoing->readAll();
    return new FakeReply(op, request, status, body, this);
}
