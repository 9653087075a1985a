#pragma once
// The listening socket of the local course service: hands every accepted
// connection to a DevConnection. Owned by the server thread.

#include "DevRequest.h"

#include <QSslConfiguration>
#include <QTcpServer>

class DevState;

class DevListener : public QTcpServer
{
    Q_OBJECT
public:
    DevListener(DevState *state, const QSslConfiguration &tls);

signals:
    void received(const DevRequest &request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    DevState *state;
    QSslConfiguration tls;
};
