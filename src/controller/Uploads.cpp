#include "controller/Uploads.h"

#include "controller/Service.h"

#include <QNetworkReply>
#include <QSqlQuery>
#include <QVariant>

Uploads::Uploads(Service *service, QObject *parent) : QObject(parent), m_service(service)
{
}

void Uploads::queueReport(int kind, const QByteArray &payload, bool storeOnly)
{
    if (kind >= 0) {
        send(kind, payload);
        return;
    }
    const QByteArray body =
        Service::body(quint8(109 - kind), {m_service->lid(), m_service->cid(), payload});
    const qint64 id = store(body);
    if (!storeOnly)
        send(id, body);
}

// The new row's id; 0 when nothing could be stored (the report still goes out).
qint64 Uploads::store(const QByteArray &body)
{
    QSqlQuery q;
    q.prepare("INSERT INTO uploads (body) VALUES (?)");
    q.addBindValue(body);
    if (!q.exec())
        return 0;
    return q.lastInsertId().toLongLong();
}

void Uploads::send(qint64 id, const QByteArray &body)
{
    QNetworkReply *reply = m_service->post(body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] { onReply(reply, id); });
}

// Any reply without a network error (2xx, or a 3xx that is not followed) is
// the service's acceptance; with an error the row waits for the next start.
void Uploads::onReply(QNetworkReply *reply, qint64 id)
{
    reply->deleteLater();
    const bool delivered = reply->error() == QNetworkReply::NoError;
    if (delivered) {
        QSqlQuery q;
        q.prepare("DELETE FROM uploads WHERE id = ?");
        q.addBindValue(id);
        q.exec();
    }
    emit Finished(id, delivered);
}

void Uploads::resendStored()
{
    QSqlQuery q;
    if (!q.exec("SELECT id, body FROM uploads ORDER BY id"))
        return;
    while (q.next())
        queueReport(q.value(0).toInt(), q.value(1).toByteArray(), false);
}
