#pragma once
// One request as the local course service received it, kept for inspection.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

struct DevRequest
{
    QByteArray method;                              // "GET", "POST", ...
    QString host;                                   // Host header without the port, lower case
    int hostPort = 0;                               // port of the Host header, 0 when absent
    QString path;                                   // decoded path, e.g. "/img/a b.png"
    QByteArray rawPath;                             // path exactly as sent (percent-encoded)
    QUrlQuery query;                                // decoded query
    QList<QPair<QByteArray, QByteArray>> headers;   // in arrival order, names as sent
    QByteArray body;
    bool tls = false;                               // arrived over TLS
    qint64 receivedMs = 0;                          // ms since the epoch

    // Value of the first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
    // CDN server host number N of a host "dl<N>.<domain>", or -1.
    int cdnHost() const
    {
        if (!host.startsWith(QLatin1String("dl")))
            return -1;
        const int dot = host.indexOf(QLatin1Char('.'));
        bool ok = false;
        const int n = host.mid(2, dot < 0 ? -1 : dot - 2).toInt(&ok);
        return ok && dot > 2 && n >= 0 ? n : -1;
    }
};

Q_DECLARE_METATYPE(DevRequest)
