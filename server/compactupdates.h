// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COMPACTUPDATES_H
#define COMPACTUPDATES_H

#include "chompo.pb.h"
#include "net/transport.h"

#include <QByteArray>
#include <QSet>
#include <QVector>

#include <enet/enet.h>

// The updates of the peers that connected with
// ConnectData::ReadsCompactUpdates: each update every other peer gets is
// encoded once more, once for all of them, in its compact form. A round's
// first update stays whole, and so does any update this was not shown.
class CompactUpdates
{
public:
    // The slot of a peer that left may serve a new connection.
    void setReader(ENetPeer *peer, bool reads);

    // The update the other peers get as source (countdowns, when not empty,
    // go behind it for the readers of countdowns). A round's first update
    // (whole) goes to the readers as it is.
    void encode(const ProtoBuf::MapUpdate &update, bool whole, const SharedBytes &source, const QByteArray &countdowns);
    // The pause update source again, with the scores and names unchanged:
    // the readers get nothing but the mark of a compact update (and the
    // scores, when one may lack them).
    void repeat(const SharedBytes &source);
    // A peer got the scores outside the broadcast (a snapshot): the next
    // compact update carries them, so that no reader can hold older ones.
    void forgetScores();

    // What a reader gets in place of source; nullptr for a peer that gets
    // source itself. An update encoded for another source is sent whole,
    // and the next compact one carries the scores again.
    const QByteArray *bytesFor(ENetPeer *peer, const SharedBytes &source, bool withCountdowns);

private:
    QSet<ENetPeer *> readers;
    SharedBytes encodedFor;
    QByteArray plain;
    QByteArray counted;
    bool hasCompact = false;
    // The scores of the last update encoded.
    QVector<quint32> roundPoints;
    QVector<quint32> gamePoints;
    bool scoresKnown = false;
    // A reader may hold other scores: the next compact update carries them.
    bool scoresOwed = false;
    ProtoBuf::MapUpdate compact;
};

#endif // COMPACTUPDATES_H
