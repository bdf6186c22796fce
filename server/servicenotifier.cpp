// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicenotifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

ServiceNotifier::ServiceNotifier()
{
    address = qgetenv("NOTIFY_SOCKET");
    if (address.isEmpty() || (address[0] != '/' && address[0] != '@')
        || static_cast<size_t>(address.size()) >= sizeof(sockaddr_un::sun_path)) {
        address.clear();
        return;
    }
    socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The watchdog is meant for this process only when it names one.
    const QByteArray watchdogPid = qgetenv("WATCHDOG_PID");
    bool ok = false;
    const qint64 usec = qgetenv("WATCHDOG_USEC").toLongLong(&ok);
    if (ok && usec > 0 && (watchdogPid.isEmpty() || watchdogPid.toLongLong() == getpid()))
        pingInterval = usec / 4000;
}

ServiceNotifier::~ServiceNotifier()
{
    if (socket >= 0)
        close(socket);
}

void ServiceNotifier::ready()
{
    send("READY=1");
}

void ServiceNotifier::stopping()
{
    send("STOPPING=1");
}

bool ServiceNotifier::isListening() const
{
    return socket >= 0;
}

void ServiceNotifier::setStatus(const QString &status)
{
    if (status == lastStatus)
        return;
    lastStatus = status;
    send("STATUS=" + status.toUtf8());
}

void ServiceNotifier::feedWatchdog()
{
    // A tick due a moment before the quarter is up still pings: otherwise
    // a tick as long as the quarter would ping every other time only.
    if (nextPingIn() != 0)
        return;
    sinceLastPing.start();
    send("WATCHDOG=1");
}

qint64 ServiceNotifier::nextPingIn() const
{
    if (pingInterval <= 0)
        return -1;
    if (!sinceLastPing.isValid())
        return 0;
    return qMax<qint64>(0, pingInterval - pingInterval / 4 - sinceLastPing.elapsed());
}

void ServiceNotifier::send(const QByteArray &message)
{
    if (socket < 0)
        return;
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    std::memcpy(target.sun_path, address.constData(), static_cast<size_t>(address.size()));
    // An abstract name starts with a zero byte and is as long as it is.
    if (target.sun_path[0] == '@')
        target.sun_path[0] = '\0';
    const socklen_t length
        = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(address.size()));
    // A manager that does not listen costs the game nothing.
    ::sendto(socket, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT,
             reinterpret_cast<const sockaddr *>(&target), length);
}
