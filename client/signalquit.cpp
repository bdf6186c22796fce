// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalquit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int SignalQuit::writeEnd = -1;

namespace {
const int caughtSignals[] = {SIGINT, SIGTERM};
}

SignalQuit::SignalQuit(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Cannot catch SIGINT and SIGTERM: no pipe");
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    auto *notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalQuit::quitApplication);

    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on, the event loop sees the byte.
    action.sa_flags = SA_RESTART;
    for (const int number : caughtSignals)
        sigaction(number, &action, nullptr);
}

SignalQuit::~SignalQuit()
{
    if (readEnd < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : caughtSignals)
        sigaction(number, &action, nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd);
}

bool SignalQuit::quitRequested() const
{
    return requested;
}

void SignalQuit::quitApplication()
{
    char byte;
    // Several signals may have come at once: one quit for all.
    while (::read(readEnd, &byte, 1) > 0)
        requested = true;
    QCoreApplication::quit();
}

void SignalQuit::handleSignal(int)
{
    // Only async-signal-safe calls here; a full pipe already holds a byte.
    const int saved = errno;
    const char byte = 1;
    const ssize_t written = ::write(writeEnd, &byte, 1);
    Q_UNUSED(written)
    errno = saved;
}
