#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The self-pipe: the handler may only write a byte; the notifier reads it on
// the GUI thread.
int PIPE[2] = {-1, -1};
constexpr int SIGNALS[] = {SIGTERM, SIGINT};

extern "C" void onSignal(int number)
{
    const char byte = char(number);
    const ssize_t written = ::write(PIPE[0], &byte, 1);   // async-signal-safe
    (void)written;   // a full pipe already holds a request
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : SIGNALS)
        sigaction(number, &action, nullptr);
}
} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (PIPE[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, PIPE) != 0)
        return;   // another instance holds the handlers, or no pipe: the defaults stay
    notifier = new QSocketNotifier(PIPE[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    setHandler(onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!notifier)
        return;
    setHandler(SIG_DFL);
    delete notifier;
    ::close(PIPE[0]);
    ::close(PIPE[1]);
    PIPE[0] = PIPE[1] = -1;
}

void QuitSignals::drain()
{
    char bytes[16];
    bool any = false;
    while (::read(PIPE[1], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        emit Quit();
}
