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
    if (readers.isEmpty()) {
        // Nothing to compare with for the next reader: it starts whole.
        scoresKnown = false;
        return;
    }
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
    // A reader that may lack the scores gets the update itself, which
    // carries them.
    hasCompact = !readers.isEmpty() && scoresKnown;
    if (!hasCompact)
        return;
    compact.Clear();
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
