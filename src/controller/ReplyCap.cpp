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
    // The network thread drops a size that reaches it before it has started
    // the request, as it does for a request with a body whose sending is
    // still being set up: the size is given again once the body has gone and
    // once the head of the reply is in, so that the body is read within it.
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [reply, maxBytes](qint64 sent, qint64 total) {
                         if (sent == total)
                             reply->setReadBufferSize(maxBytes + 1);
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        reply->setReadBufferSize(maxBytes + 1);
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
