// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVICENOTIFIER_H
#define SERVICENOTIFIER_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// Tells the service manager how the server is doing, in the notification
// protocol of systemd: one datagram per report to the AF_UNIX socket that
// $NOTIFY_SOCKET names ('@' for an abstract name). Without the variable
// every report is dropped.
class ServiceNotifier
{
public:
    ServiceNotifier();
    ~ServiceNotifier();
    ServiceNotifier(const ServiceNotifier &) = delete;
    ServiceNotifier &operator=(const ServiceNotifier &) = delete;

    // The server listens and takes players.
    void ready();
    // The game is over and the server says its goodbyes.
    void stopping();
    // Whether a manager asked for reports: without one they cost nothing.
    bool isListening() const;
    // The status line the manager shows; sent only when it has changed.
    void setStatus(const QString &status);
    // Proves that the server still runs: a ping goes out at most every
    // quarter of $WATCHDOG_USEC, and none without it.
    void feedWatchdog();
    // In how many ms the watchdog wants its next ping; -1 without one.
    qint64 nextPingIn() const;

private:
    void send(const QByteArray &message);

    int socket = -1;
    QByteArray address;
    qint64 pingInterval = 0;
    QElapsedTimer sinceLastPing;
    QString lastStatus;
};

#endif // SERVICENOTIFIER_H
