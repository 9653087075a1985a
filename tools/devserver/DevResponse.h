#pragma once
// One reply of the local course service before faults are applied.

#include <QByteArray>
#include <QList>
#include <QPair>

struct DevResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;   // besides Content-Length and Connection
    QByteArray body;                                // the body, unless file is set
    QString file;                                   // body read from this file instead...
    qint64 fileOffset = 0;                          // ...from this byte on...
    qint64 fileLength = 0;                          // ...this many bytes (64-bit: files may pass 2 GiB)

    qint64 bodySize() const { return file.isEmpty() ? body.size() : fileLength; }

    static DevResponse make(int status, const QByteArray &body = {},
                            const QByteArray &type = "text/plain; charset=utf-8")
    {
        DevResponse r;
        r.status = status;
        r.body = body;
        if (!type.isEmpty())
            r.headers.append({"Content-Type", type});
        return r;
    }
};
