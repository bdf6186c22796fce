// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HOMEHOSTING_H
#define HOMEHOSTING_H

#include "portmapper.h"

#include <QObject>
#include <QTimer>

class DirectoryAnnouncer;

// Opens a game hosted at home to the internet (--upnp): it has the home
// router forward the game port and, once it does, asks the directories to
// check the game again. It prints the outcome as one line that the client
// which started the server shows its player: reachable at the router's
// address, or why not.
class HomeHosting : public QObject
{
    Q_OBJECT

public:
    // How long the directories have to reach the game once the router
    // forwards its port: a renewal and a lost packet's retry.
    static constexpr int DirectoryReachMsec = 25000;

    // announcer lists the game with the directories; null when there are none.
    HomeHosting(quint16 port, DirectoryAnnouncer *announcer, QObject *parent = nullptr);

    void start();
    // Removes the router's forwarding; bounded by the router's time-outs.
    void stop();

private:
    void forwarded(const QString &external, quint16 port);
    void notForwarded(PortMapper::Failure failure, const QString &detail);
    void judgeReach();

    PortMapper mapper;
    DirectoryAnnouncer *directories;
    QTimer reachWait;
    QString reachableAt;
    bool reachedByDirectory = false;
    bool judged = false;
    bool stopped = false;
};

#endif // HOMEHOSTING_H
