/*
 * Wraps accepted descriptors in DevConnection objects and relays their received signals, so
 * DevServer connects to the listener alone.
 */
#include "DevListener.h"

#include "DevConnection.h"

DevListener::DevListener(DevState *state, const QSslConfiguration &tls)
    : state(state), tls(tls)
{
}

void DevListener::incomingConnection(qintptr descriptor)
{
    auto *c = new DevConnection(descriptor, state, tls, this);
    connect(c, &DevConnection::received, this, &DevListener::received);
}
