/*
 * Holds at most one desktop inhibition at a time: a screensaver cookie from the session bus for
 * Display, or a logind file descriptor from the system bus for Idle. setState drops what is held
 * and sends the new request without blocking; the answer arrives later from the event loop. Since
 * the state may have changed by then, each request carries the ticket of its moment, and an answer
 * with an old ticket is given back instead of kept. Settled follows each answer, failed and
 * outdated ones included.
 */
#include "platform/KeepAwake.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace {
const char *SCREENSAVER_SERVICE = "org.freedesktop.ScreenSaver";
const char *SCREENSAVER_PATH = "/org/freedesktop/ScreenSaver";
const char *SCREENSAVER_INTERFACE = "org.freedesktop.ScreenSaver";
const char *LOGIN_SERVICE = "org.freedesktop.login1";
const char *LOGIN_PATH = "/org/freedesktop/login1";
const char *LOGIN_INTERFACE = "org.freedesktop.login1.Manager";
const char *REASON = "Playing a course";
// A bus whose service hangs must not hold an inhibition request open for long.
constexpr int CALL_TIMEOUT_MS = 5000;
}

KeepAwake::KeepAwake(QObject *parent)
    : KeepAwake(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

KeepAwake::KeepAwake(const QDBusConnection &session, const QDBusConnection &system, QObject *parent)
    : QObject(parent), session(session), system(system)
{
}

KeepAwake::~KeepAwake()
{
    release();
}

void KeepAwake::setState(State state)
{
    // Asking again for the current state sends nothing and emits no Settled, even if the earlier
    // request failed.
    if (state == current)
        return;
    current = state;
    // Outdates the requests still under way. If Display asked with ticket 5 and Idle follows, the
    // ticket is 6, and the cookie that then arrives for 5 is released at once.
    ++ticket;
    release();
    if (state == Display)
        requestDisplay();
    else if (state == Idle)
        requestIdle();
}

void KeepAwake::release()
{
    // Zero stands for no cookie held.
    if (cookie)
        releaseDisplay(cookie);
    cookie = 0;
    // logind has no call to end an inhibition: it lasts until the descriptor is closed, which
    // replacing it with an empty one does.
    lock = QDBusUnixFileDescriptor();
}

void KeepAwake::releaseDisplay(quint32 held)
{
    QDBusMessage m = QDBusMessage::createMethodCall(SCREENSAVER_SERVICE, SCREENSAVER_PATH,
                                                    SCREENSAVER_INTERFACE, "UnInhibit");
    m << held;
    // The reply is not watched, so a failed UnInhibit goes unnoticed here.
    session.asyncCall(m, CALL_TIMEOUT_MS);
}

void KeepAwake::requestDisplay()
{
    if (!session.isConnected()) {
        nobodyToAsk();
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(SCREENSAVER_SERVICE, SCREENSAVER_PATH,
                                                    SCREENSAVER_INTERFACE, "Inhibit");
    m << QCoreApplication::applicationName() << QString(REASON);
    auto *call = new QDBusPendingCallWatcher(session.asyncCall(m, CALL_TIMEOUT_MS), this);
    // Copied now and captured by value, because ticket itself may have moved on when the answer
    // comes.
    const quint64 asked = ticket;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher *w) { displayAnswered(w, asked); });
}

// Without a bus the request fails at once; it is answered as a failed call
// is, from the event loop.
void KeepAwake::nobodyToAsk()
{
    QMetaObject::invokeMethod(this, &KeepAwake::Settled, Qt::QueuedConnection);
}

void KeepAwake::displayAnswered(QDBusPendingCallWatcher *call, quint64 asked)
{
    // The watcher is still emitting its signal, so it can only be deleted later.
    call->deleteLater();
    QDBusPendingReply<quint32> reply = *call;
    if (reply.isError()) {
        qDebug() << "KeepAwake: ScreenSaver.Inhibit failed:" << reply.error().message();
    } else if (asked != ticket) {
        releaseDisplay(reply.value());   // the state changed while asking
    } else {
        cookie = reply.value();
    }
    emit Settled();
}

void KeepAwake::requestIdle()
{
    if (!system.isConnected()) {
        nobodyToAsk();
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(LOGIN_SERVICE, LOGIN_PATH, LOGIN_INTERFACE, "Inhibit");
    m << QString("idle") << QCoreApplication::applicationName() << QString(REASON) << QString("block");
    // As a child of this object the watcher is destroyed with it, so no answer reaches a deleted
    // KeepAwake.
    auto *call = new QDBusPendingCallWatcher(system.asyncCall(m, CALL_TIMEOUT_MS), this);
    const quint64 asked = ticket;
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher *w) { idleAnswered(w, asked); });
}

void KeepAwake::idleAnswered(QDBusPendingCallWatcher *call, quint64 asked)
{
    call->deleteLater();
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (reply.isError())
        qDebug() << "KeepAwake: logind Inhibit failed:" << reply.error().message();
    else if (asked == ticket)
        lock = reply.value();
    // A stale descriptor is simply dropped here, which closes it and ends the inhibition.
    emit Settled();
}
