#include "controller/Uploads.h"

#include "controller/Service.h"
#include "shell/Logging.h"
#include "shell/UploadRows.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariant>

namespace {
// A request body that can be read once only. The network layer sends a
// request again by itself when the connection closes before an answer; with
// a body it cannot rewind, that resend fails instead, so a report the service
// may already have kept goes out once per attempt (the stored row is tried
// again at the next start).
class OnceBody : public QIODevice
{
public:
    OnceBody(const QByteArray &bytes, QObject *parent) : QIODevice(parent), bytes(bytes)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes.size() - at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(bytes.size()) - at);
        memcpy(data, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray bytes;
    qint64 at = 0;
};
} // namespace

Uploads::Uploads(Service *service, QObject *parent) : QObject(parent), m_service(service)
{
}

void Uploads::queueReport(int kind, const QByteArray &payload, bool storeOnly)
{
    if (kind >= 0) {
        send(kind, payload);
        return;
    }
    const QByteArray body = reportBody(kind, payload);
    const qint64 id = store(body);
    if (!storeOnly)
        send(id, body);
}

QByteArray Uploads::reportBody(int kind, const QByteArray &payload) const
{
    return Service::body(quint8(109 - kind), {m_service->lid(), m_service->cid(), payload});
}

qint64 Uploads::storeDraft(qint64 id, int kind, const QByteArray &payload)
{
    const QByteArray body = reportBody(kind, payload);
    if (id == 0)
        return store(body);
    return UploadRows::replace(id, body) ? id : store(body);
}

void Uploads::dropDraft(qint64 id)
{
    if (id == 0)
        return;
    UploadRows::remove(id);
}

// The new row's id; 0 when nothing could be stored (the report still goes out).
qint64 Uploads::store(const QByteArray &body)
{
    return UploadRows::add(body);
}

void Uploads::send(qint64 id, const QByteArray &body)
{
    QNetworkRequest request(Service::address());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OnceBody(body, nullptr);
    QNetworkReply *reply = m_service->network()->post(request, device);
    device->setParent(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { onReply(reply, id); });
}

// Any reply without a network error (2xx, or a 3xx that is not followed) is
// the service's acceptance; with an error the row waits for the next start.
void Uploads::onReply(QNetworkReply *reply, qint64 id)
{
    reply->deleteLater();
    const bool delivered = reply->error() == QNetworkReply::NoError;
    if (delivered)
        UploadRows::remove(id);
    else
        qCWarning(lcNetwork) << "report not delivered:" << reply->url().path() << reply->error()
                             << reply->errorString() << "row" << id;
    emit Finished(id, delivered);
}

void Uploads::resendStored()
{
    // The row's id as stored: an id beyond 32 bits (a database that counted
    // that far, or a damaged one) would otherwise name another row, or read as
    // a negative report kind and be queued again as a new report each start.
    for (const UploadRow &row : UploadRows::all())
        send(row.id, row.body);
}
