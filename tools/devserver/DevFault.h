#pragma once
// A fault the local course service injects into the replies of the requests
// it matches: a status, a delay, a throttled or cut body, or a refused
// connection. Plain value; DevState keeps the list under its lock.

#include <QByteArray>
#include <QString>

struct DevFault
{
    // Which requests: wildcards ("*", "?") on the host (without port, lower
    // case) and on the decoded path; an empty pattern matches everything.
    QString host;
    QString path;
    QByteArray method;          // empty: any method
    int skip = 0;               // let this many matching requests pass first
    int times = -1;             // apply to this many requests, then retire; -1: forever

    // What happens to them.
    int status = 0;             // reply with this status and an empty body; 0: normal reply
    qint64 cutAfter = -1;       // close the connection after this many body bytes; -1: never
    qint64 rate = 0;            // body bytes per second; 0: as fast as possible
    int delayMs = 0;            // wait before the reply starts
    bool refuse = false;        // read the request, then close the connection without any reply
    bool drop = false;          // read and handle the request (a report is kept), then close
                                // the connection without any reply
    // Broken CDN replies (file bodies only):
    qint64 from = -1;           // body from this byte whatever was asked, as a 206 saying so; -1: as asked
    bool whole = false;         // the whole file from byte 0 as a plain 200, whatever was asked
    qint64 extra = 0;           // this many filler bytes after the body; -1: filler without end (no length)
    qint64 pad = 0;             // a hostile peer: this many filler bytes after the body, sent
                                // without Content-Length, then the connection closes
    // Hostile peers (any reply):
    qint64 length = -1;         // announce this Content-Length, send the real body, then close; -1: true length
    bool chunked = false;       // the body in chunks, then filler chunks without end
    bool loop = false;          // with a 3xx status: Location names the request itself

    // Parses "host=dl3.*;path=*.lumo;status=302;times=1" (';' or ',' between
    // fields; keys host, path, method, skip, times, status, cut, rate, delay,
    // refuse, drop, from, whole, extra, pad, length, chunked, loop). Returns false and sets error for an
    // unknown key or a bad number.
    static bool parse(const QString &text, DevFault *fault, QString *error);

    // "*" any run of characters ("/" included), "?" one; case-insensitive.
    static bool wildcardMatch(const QString &pattern, const QString &text);

    bool matches(const QString &requestHost, const QString &requestPath,
                 const QByteArray &requestMethod) const;
};
