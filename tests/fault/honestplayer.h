// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HONESTPLAYER_H
#define HONESTPLAYER_H

#include "chaser.h"
#include "protocolclient.h"

#include <QVector>

class ServerProcess;

// A player who does nothing wrong while a fault happens beside it: it takes
// a seat, presses a direction key twice a second as a person might (or runs
// at its hunter, so that rounds end soon), and notes when each update
// arrives.
class HonestPlayer
{
public:
    bool join(quint16 port);
    // From now on steers at the figure that may eat it on every update.
    void chaseHunter();
    // Plays for ms milliseconds or until the server lets it go, reading the
    // server's output in between when one is given.
    void play(int ms, ServerProcess *server = nullptr);
    void leave();

    bool isConnected() const;
    quint32 color() const;
    int updates() const;
    // The nearest-rank percentile and the largest of the gaps between
    // updates in ms, 0 while there are none.
    qint64 intervalPercentile(double percent) const;
    qint64 peakInterval() const;

private:
    ProtocolClient client;
    quint32 ownColor = 0;
    QVector<qint64> intervals;
    qint64 lastArrival = -1;
    int keyPresses = 0;
    bool chasing = false;
    Chaser chaser{0};
};

#endif // HONESTPLAYER_H
