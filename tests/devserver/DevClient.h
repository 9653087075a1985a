#pragma once
// A small synchronous HTTP client for the local course service tests: one
// request, waited for through the event loop, with what arrived recorded.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>

class DevClient
{
public:
    struct Result
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0;             // 0 when the reply has no HTTP status
        QByteArray body;
        int chunks = 0;             // readyRead signals that delivered bytes
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
        QHash<QByteArray, QByteArray> headers;   // names in lower case
    };

    static constexpr int kWaitMs = 20000;   // a reply never takes this long unless the server hangs

    explicit DevClient(const QSslConfiguration &tls = QSslConfiguration::defaultConfiguration())
        : tls(tls)
    {
    }

    Result get(const QUrl &url, int timeoutMs = 0) { return send(url, "GET", {}, timeoutMs); }
    Result post(const QUrl &url, const QByteArray &body) { return send(url, "POST", body, 0); }

    Result send(const QUrl &url, const QByteArray &verb, const QByteArray &body, int timeoutMs)
    {
        QNetworkRequest request(url);
        request.setSslConfiguration(tls);
        if (timeoutMs > 0)
            request.setTransferTimeout(timeoutMs);
        if (verb == "POST")
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
        Result r;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &r] {
            if (!reply->isOpen())
                return;
            const QByteArray bytes = reply->readAll();
            r.body += bytes;
            r.chunks += bytes.isEmpty() ? 0 : 1;
        });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(kWaitMs))
            qWarning("no reply from %s", qPrintable(url.toString()));
        if (reply->isOpen())
            r.body += reply->readAll();
        r.error = reply->error();
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &h : reply->rawHeaderPairs())
            r.headers.insert(h.first.toLower(), h.second);
        reply->deleteLater();
        return r;
    }

    QNetworkAccessManager manager;
    QSslConfiguration tls;
};
