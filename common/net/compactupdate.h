// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_COMPACTUPDATE_H
#define CHOMPO_NET_COMPACTUPDATE_H

#include "chompo.pb.h"

#include <QVector>

// The compact form of a whole update (MapUpdate.changes_only): the words of
// the field that are not 0 with their indices, and the scores only when
// withScores. Every other field of the update is kept as it is.
void writeCompactUpdate(const ProtoBuf::MapUpdate &whole, bool withScores, ProtoBuf::MapUpdate &compact);

// Turns the compact updates of one connection back into the whole updates
// they stand for, so that everything behind it sees the game as a peer that
// gets whole grids does. A compact update refers to the scores of the
// updates before it: one reader follows one connection from its first
// update on.
class CompactUpdateReader
{
public:
    // A whole update is kept as it is and its scores remembered. A compact
    // update gets its field and the scores last seen, and loses its compact
    // fields. False for a compact update that cannot stand for a whole one:
    // cells and words that do not pair up, a cell outside the field, or
    // scores that were never seen; the update is left as it came then.
    bool expand(ProtoBuf::MapUpdate &update);
    // A new connection: the scores seen on the last one do not hold.
    void reset();

private:
    QVector<quint32> roundPoints;
    QVector<quint32> gamePoints;
    bool scoresSeen = false;
};

#endif // CHOMPO_NET_COMPACTUPDATE_H
