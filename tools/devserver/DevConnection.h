#pragma once
// One client connection of the local course service: peeks the first byte
// (0x16 starts TLS), reads HTTP/1.1 requests (keep-alive, Content-Length
// bodies), records them, applies the matching fault and writes the reply,
// throttled or cut when the fault says so.
// Owned by the server thread (the listener is its parent).

#include "DevFault.h"
#include "DevRequest.h"
#include "DevResponse.h"

#include <QFile>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

class DevState;
class QSslSocket;

class DevConnection : public QObject
{
    Q_OBJECT
public:
    // tls may be null: TLS clients are then dropped.
    DevConnection(qintptr descriptor, DevState *state, const QSslConfiguration &tls,
                  QObject *parent);

signals:
    void received(const DevRequest &request);

private:
    enum class Phase { FirstByte, Head, Body, Replying, Closed };

    void onReadyRead();
    bool startTlsWhenAsked();
    void parse();
    bool parseHead(int headEnd);
    void finishRequest();
    void reply(const DevResponse &response);
    void writeHead(const DevResponse &response, bool unsized);
    void pump();
    QByteArray nextChunk(qint64 n);
    void endReply();
    void close(bool abort);

    QSslSocket *socket;
    DevState *state;
    QSslConfiguration tls;
    Phase phase = Phase::FirstByte;
    QByteArray buffer;              // bytes read and not yet parsed
    DevRequest request;             // the request being read
    qint64 bodyLength = 0;          // Content-Length of that request
    bool keepAlive = true;
    QTimer idle;                    // closes silent connections
    QTimer pacer;                   // writes throttled bodies

    DevFault fault;                 // fault applied to the current reply
    QByteArray body;                // in-memory body of the current reply
    QFile source;                   // or the file it is read from
    qint64 remaining = 0;           // body bytes still to write
    qint64 written = 0;             // body bytes written for the current reply
    qint64 bodyEnd = 0;             // size of the real body; padding follows it
};
