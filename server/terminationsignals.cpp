#include "terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the notifier; -1 while nothing is watched.
int socketEnds[2] = {-1, -1};
constexpr int Watched[] = {SIGINT, SIGTERM};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (socketEnds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, socketEnds) != 0)
        return;
    notifier = new QSocketNotifier(socketEnds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signalNumber : Watched)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    for (int signalNumber : Watched)
        std::signal(signalNumber, SIG_DFL);
    delete notifier;
    ::close(socketEnds[0]);
    ::close(socketEnds[1]);
    socketEnds[0] = socketEnds[1] = -1;
}

bool TerminationSignals::isWatching() const
{
    return notifier != nullptr;
}

void TerminationSignals::handle(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // A pair too full to take the byte holds a signal already.
    const ssize_t written = ::write(socketEnds[0], &byte, 1);
    Q_UNUSED(written)
    errno = savedErrno;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    if (::read(socketEnds[1], &byte, 1) == 1)
        emit received(static_cast<unsigned char>(byte));
}
