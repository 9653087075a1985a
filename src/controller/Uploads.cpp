#include "controller/Uploads.h"

#include "controller/Service.h"
#include "shell/Logging.h"
#include "shell/UploadRows.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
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
    int serial = 0;
    if (id == 0) {
        // Kept until a later write or its delivery succeeds.
        serial = ++m_lastSerial;
        m_held.append({serial, body, false});
    }
    if (!storeOnly)
        send(id, body, serial);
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
    storeHeld();
    if (UploadRows::replace(id, body)) {
        noteStored(true);
        return id;
    }
    const qint64 fresh = store(body);
    if (fresh == 0)
        return id;   // the older draft stays, to be replaced or dropped later
    UploadRows::remove(id);
    return fresh;
}

void Uploads::dropDraft(qint64 id)
{
    if (id == 0)
        return;
    UploadRows::remove(id);
}

// The new row's id; 0 when nothing could be stored (the report still goes out).
// Reports held in memory are stored first, in their order.
qint64 Uploads::store(const QByteArray &body)
{
    storeHeld();
    const qint64 id = UploadRows::add(body);
    noteStored(id != 0);
    return id;
}

void Uploads::storeHeld()
{
    for (int i = 0; i < m_held.size();) {
        if (m_held[i].sending) {
            ++i;
            continue;
        }
        if (UploadRows::add(m_held[i].body) == 0)
            return;
        m_held.removeAt(i);
    }
}

void Uploads::noteStored(bool stored)
{
    if (!stored && !m_failing) {
        qCWarning(lcDatabase) << "report not stored; held in memory";
        emit NotStored();
    }
    m_failing = !stored;
}

// The index of the held report with that serial (serials start at 1), or -1.
int Uploads::heldIndex(int serial) const
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (serial > 0 && m_held[i].serial == serial)
            return i;
    }
    return -1;
}

int Uploads::settleBeforeExit()
{
    storeHeld();
    if (m_held.isEmpty())
        return 0;
    QEventLoop loop;
    QTimer::singleShot(EXIT_WAIT_MS, &loop, &QEventLoop::quit);
    const QMetaObject::Connection c = connect(this, &Uploads::Finished, &loop, [this, &loop] {
        for (const Held &h : qAsConst(m_held)) {
            if (h.sending)
                return;
        }
        loop.quit();
    });
    for (const Held &h : qAsConst(m_held)) {
        if (!h.sending)
            send(0, h.body, h.serial);
    }
    loop.exec();
    disconnect(c);
    if (!m_held.isEmpty())
        qCWarning(lcDatabase) << m_held.size() << "reports lost: neither stored nor delivered";
    return m_held.size();
}

void Uploads::send(qint64 id, const QByteArray &body, int serial)
{
    const int held = heldIndex(serial);
    if (held >= 0)
        m_held[held].sending = true;

    QNetworkRequest request(Service::address());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *device = new OnceBody(body, nullptr);
    QNetworkReply *reply = m_service->network()->post(request, device);
    device->setParent(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id, serial] { onReply(reply, id, serial); });
}

// Any reply without a network error (2xx, or a 3xx that is not followed) is
// the service's acceptance; with an error the row waits for the next start.
void Uploads::onReply(QNetworkReply *reply, qint64 id, int serial)
{
    reply->deleteLater();
    const bool delivered = reply->error() == QNetworkReply::NoError;
    const int held = heldIndex(serial);
    if (held >= 0) {
        m_held[held].sending = false;
        if (delivered)
            m_held.removeAt(held);
    }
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
