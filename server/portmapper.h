// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTMAPPER_H
#define PORTMAPPER_H

#include <QObject>
#include <QThread>
#include <QTimer>

class RouterSession;

// Forwards the game's UDP port on the home router to this machine through
// UPnP IGD, renews the forwarding while the game runs and removes it at the
// end. Every talk with the router happens on a thread of its own, each
// step within bounded time-outs; the outcome comes back as a signal in the
// mapper's thread, so the game's ticks never wait for the router.
class PortMapper : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        // Nothing on the local network answered the search for a router.
        NoRouter,
        // A router answered but would not forward the port.
        Refused
    };
    Q_ENUM(Failure)

    // The lease asked of the router; the mapping is renewed at half of it.
    static constexpr int LeaseSeconds = 3600;

    explicit PortMapper(quint16 port, QObject *parent = nullptr);
    // Removes the mapping, as stop() does.
    ~PortMapper() override;

    void start();
    // Removes the mapping from the router and ends the thread; waits for
    // the router at most for its time-outs.
    void stop();

signals:
    // The router forwards external:port to this machine's game port.
    void mapped(const QString &external, quint16 port);
    // detail says in the router's words what went wrong, if it said.
    void failed(PortMapper::Failure failure, const QString &detail);

private:
    const quint16 gamePort;
    QThread worker;
    RouterSession *session = nullptr;
    QTimer renewal;
    bool started = false;
};

#endif // PORTMAPPER_H
