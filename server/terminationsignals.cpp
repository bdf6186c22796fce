// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the notifier; -1 while nothing is watched.
volatile int socketEnds[2] = {-1, -1};
constexpr int Watched[] = {SIGINT, SIGTERM};

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (socketEnds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    socketEnds[0] = ends[0];
    socketEnds[1] = ends[1];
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
    delete notifier;
    // The handlers stay: the program is on its way out, and a signal that
    // comes now must not end it with the signal's status instead of its own.
    // The handler finds no pair any more and does nothing.
    const int ends[2] = {socketEnds[0], socketEnds[1]};
    socketEnds[0] = socketEnds[1] = -1;
    ::close(ends[0]);
    ::close(ends[1]);
}

bool TerminationSignals::isWatching() const
{
    return notifier != nullptr;
}

void TerminationSignals::handle(int signalNumber)
{
    const int end = socketEnds[0];
    if (end < 0)
        return;
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // A pair too full to take the byte holds a signal already.
    const ssize_t written = ::write(end, &byte, 1);
    Q_UNUSED(written)
    errno = savedErrno;
}

void TerminationSignals::readSignal()
{
    char byte = 0;
    if (::read(socketEnds[1], &byte, 1) == 1)
        emit received(static_cast<unsigned char>(byte));
}
