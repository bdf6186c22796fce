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
    if (reads) {
        readers.insert(peer);
        // It holds no scores yet; its first update is whole anyway.
        scoresOwed = true;
    } else {
        readers.remove(peer);
    }
}

void CompactUpdates::encode(const ProtoBuf::MapUpdate &update, bool whole, const SharedBytes &source,
                            const QByteArray &countdowns)
{
    encodedFor = source;
    hasCompact = !whole && !readers.isEmpty();
    // Kept whoever reads, so that a reader that comes in a pause finds them.
    const bool scoresChanged = !scoresKnown || !sameScores(roundPoints, update.round_points())
        || !sameScores(gamePoints, update.game_points());
    if (scoresChanged) {
        roundPoints = QVector<quint32>(update.round_points().begin(), update.round_points().end());
        gamePoints = QVector<quint32>(update.game_points().begin(), update.game_points().end());
        scoresKnown = true;
    }
    if (!hasCompact) {
        // A whole update carries the scores to every reader.
        scoresOwed = scoresOwed && !whole;
        return;
    }
    writeCompactUpdate(update, scoresChanged || scoresOwed, compact);
    scoresOwed = false;
    plain = QByteArray::fromStdString(compact.SerializeAsString());
    counted = countdowns.isEmpty() ? QByteArray() : plain + countdowns;
}

void CompactUpdates::repeat(const SharedBytes &source)
{
    encodedFor = source;
    hasCompact = !readers.isEmpty() && scoresKnown;
    if (!hasCompact)
        return;
    compact.Clear();
    // The update's scores are the ones last encoded.
    if (scoresOwed) {
        compact.mutable_round_points()->Add(roundPoints.cbegin(), roundPoints.cend());
        compact.mutable_game_points()->Add(gamePoints.cbegin(), gamePoints.cend());
        scoresOwed = false;
    }
    compact.set_changes_only(true);
    plain = QByteArray::fromStdString(compact.SerializeAsString());
    counted.clear();
}

void CompactUpdates::forgetScores()
{
    scoresOwed = true;
}

const QByteArray *CompactUpdates::bytesFor(ENetPeer *peer, const SharedBytes &source, bool withCountdowns)
{
    if (!readers.contains(peer))
        return nullptr;
    if (source != encodedFor) {
        scoresOwed = true;
        return nullptr;
    }
    if (!hasCompact)
        return nullptr;
    return withCountdowns && !counted.isEmpty() ? &counted : &plain;
}
