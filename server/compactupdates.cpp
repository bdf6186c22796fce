// SPDX-License-Identifier: GPL-3.0-or-later
#include "compactupdates.h"

#include "net/compactupdate.h"

#include <algorithm>

namespace {

bool sameScores(const QVector<quint32> &kept, const google::protobuf::RepeatedField<quint32> &scores)
{
    return kept.size() == scores.size() && std::equal(kept.cbegin(), kept.cend(), scores.begin());
}

} // namespace

void CompactUpdates::setReader(ENetPeer *peer, bool reads)
{
    if (reads)
        readers.insert(peer);
    else
        readers.remove(peer);
}

void CompactUpdates::encode(const ProtoBuf::MapUpdate &update, bool whole, const SharedBytes &source,
                            const QByteArray &countdowns)
{
    encodedFor = source;
    hasCompact = !whole && !readers.isEmpty();
    // The scores a whole update carries hold for the next compact one too.
    const bool scoresChanged = !scoresKnown || !sameScores(roundPoints, update.round_points())
        || !sameScores(gamePoints, update.game_points());
    if (scoresChanged) {
        roundPoints = QVector<quint32>(update.round_points().begin(), update.round_points().end());
        gamePoints = QVector<quint32>(update.game_points().begin(), update.game_points().end());
        scoresKnown = true;
    }
    if (!hasCompact)
        return;
    writeCompactUpdate(update, scoresChanged, compact);
    plain = QByteArray::fromStdString(compact.SerializeAsString());
    counted = countdowns.isEmpty() ? QByteArray() : plain + countdowns;
}

void CompactUpdates::repeat(const SharedBytes &source)
{
    encodedFor = source;
    hasCompact = !readers.isEmpty();
    if (!hasCompact)
        return;
    compact.Clear();
    if (!scoresKnown) {
        // Unchanged since they were last encoded, but a peer may hold others.
        compact.mutable_round_points()->Add(roundPoints.cbegin(), roundPoints.cend());
        compact.mutable_game_points()->Add(gamePoints.cbegin(), gamePoints.cend());
        scoresKnown = true;
    }
    compact.set_changes_only(true);
    plain = QByteArray::fromStdString(compact.SerializeAsString());
    counted.clear();
}

void CompactUpdates::forgetScores()
{
    scoresKnown = false;
}

const QByteArray *CompactUpdates::bytesFor(ENetPeer *peer, const SharedBytes &source, bool withCountdowns)
{
    if (!readers.contains(peer))
        return nullptr;
    if (!hasCompact || source != encodedFor) {
        if (source != encodedFor)
            scoresKnown = false;
        return nullptr;
    }
    return withCountdowns && !counted.isEmpty() ? &counted : &plain;
}
