// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/compactupdate.h"

#include "model/map.h"

#include <algorithm>

void writeCompactUpdate(const ProtoBuf::MapUpdate &whole, bool withScores, ProtoBuf::MapUpdate &compact)
{
    compact.CopyFrom(whole);
    compact.clear_field();
    if (!withScores) {
        compact.clear_round_points();
        compact.clear_game_points();
    }
    compact.clear_changed_cells();
    compact.clear_changed_words();
    const int count = whole.field_size();
    for (int index = 0; index < count; ++index) {
        const quint32 word = whole.field(index);
        if (word == 0)
            continue;
        compact.add_changed_cells(static_cast<quint32>(index));
        compact.add_changed_words(word);
    }
    compact.set_changes_only(true);
}

bool CompactUpdateReader::expand(ProtoBuf::MapUpdate &update)
{
    const bool hasScores = update.round_points_size() > 0 || update.game_points_size() > 0;
    if (!update.changes_only()) {
        if (update.field_size() > 0 && hasScores) {
            roundPoints = QVector<quint32>(update.round_points().begin(), update.round_points().end());
            gamePoints = QVector<quint32>(update.game_points().begin(), update.game_points().end());
            scoresSeen = true;
        }
        return true;
    }
    constexpr quint32 CellCount = MapWidth * MapHeight;
    if (update.changed_cells_size() != update.changed_words_size() || (!hasScores && !scoresSeen))
        return false;
    for (quint32 cell : update.changed_cells()) {
        if (cell >= CellCount)
            return false;
    }

    google::protobuf::RepeatedField<quint32> *field = update.mutable_field();
    field->Resize(static_cast<int>(CellCount), 0);
    std::fill(field->begin(), field->end(), 0u);
    for (int i = 0; i < update.changed_cells_size(); ++i)
        field->Set(static_cast<int>(update.changed_cells(i)), update.changed_words(i));
    if (hasScores) {
        roundPoints = QVector<quint32>(update.round_points().begin(), update.round_points().end());
        gamePoints = QVector<quint32>(update.game_points().begin(), update.game_points().end());
        scoresSeen = true;
    } else {
        update.mutable_round_points()->Add(roundPoints.cbegin(), roundPoints.cend());
        update.mutable_game_points()->Add(gamePoints.cbegin(), gamePoints.cend());
    }
    update.clear_changed_cells();
    update.clear_changed_words();
    update.clear_changes_only();
    return true;
}

void CompactUpdateReader::reset()
{
    roundPoints.clear();
    gamePoints.clear();
    scoresSeen = false;
}
