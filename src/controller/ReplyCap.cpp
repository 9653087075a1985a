#include "controller/ReplyCap.h"

#include "shell/Logging.h"

#include <QNetworkReply>
#include <QVariant>

namespace {
constexpr const char *OVER_CAP = "kvOverCap";   // property set on a reply aborted here

void check(QNetworkReply *reply, qint64 maxBytes, qint64 bytes)
{
    if (bytes <= maxBytes || reply->property(OVER_CAP).toBool())
        return;
    qCWarning(lcNetwork) << "reply over its cap of" << maxBytes << "bytes:" << bytes << reply->url().path();
    reply->setProperty(OVER_CAP, true);
    reply->abort();
}
} // namespace

void ReplyCap::limit(QNetworkReply *reply, qint64 maxBytes)
{
    // The network layer holds no more than one byte over the cap: unlimited,
    // its thread reads a body without end for as long as the server sends it
    // and never gets to the abort below, while the host's next requests wait.
    reply->setReadBufferSize(maxBytes + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        check(reply, maxBytes, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) { check(reply, maxBytes, received); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, maxBytes] { check(reply, maxBytes, reply->bytesAvailable()); });
}

bool ReplyCap::exceeded(const QNetworkReply *reply)
{
    return reply->property(OVER_CAP).toBool();
}
