// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERMETRICS_H
#define SERVERMETRICS_H

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <enet/enet.h>

// The counts an admin watches, written as OpenMetrics text: what the
// server's places report with one call each, and what ENet counted.
class ServerMetrics
{
public:
    // What the game holds as the text is written.
    struct Seats {
        unsigned seats = 0;
        unsigned humans = 0;
        unsigned bots = 0;
        unsigned watchers = 0;
        unsigned round = 0;
        unsigned rounds = 0;
    };

    // A tick began at now, in ms on a steady clock.
    void tickRan(qint64 now);
    void messageDropped();
    void peerCutOff();
    void handshakeTimedOut();
    // Takes what ENet has sent and resent since the last look.
    void sampleHost(ENetHost *host);

    QByteArray text(const Seats &seats, qint64 now) const;
    // Replaces the file at once: a reader sees the old text or the new one.
    // The reason when it could not; empty when it did.
    static QString write(const QString &path, const QByteArray &text);

private:
    struct Interval {
        qint64 at;
        qint64 length;
    };

    quint64 ticks = 0;
    qint64 lastTick = -1;
    // The tick intervals of the last minute, oldest first.
    QVector<Interval> intervals;
    quint64 bytesSent = 0;
    quint64 resent = 0;
    quint64 dropped = 0;
    quint64 cutOff = 0;
    quint64 handshakesTimedOut = 0;
    // ENet counts a peer's resends afresh every few seconds.
    QHash<const ENetPeer *, enet_uint32> lostSeen;
};

#endif // SERVERMETRICS_H
