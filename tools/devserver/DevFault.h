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

    // Parses "host=dl3.*;path=*.lumo;status=302;times=1" (';' or ',' between
    // fields; keys host, path, method, skip, times, status, cut, rate, delay,
    // refuse, drop). Returns false and sets error for an unknown key or a bad number.
    static bool parse(const QString &text, DevFault *fault, QString *error);

    // "*" any run of characters ("/" included), "?" one; case-insensitive.
    static bool wildcardMatch(const QString &pattern, const QString &text);

    bool matches(const QString &requestHost, const QString &requestPath,
                 const QByteArray &requestMethod) const;
};
