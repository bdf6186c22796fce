// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockcues.h"

#include "model/block.h"
#include "model/map.h"
#include "model/sceneholder.h"

#include <QSet>

namespace {

// Above the maze's items, below every figure.
constexpr qreal CueZ = 5;
// A coming colour flashes: full in one update, faint in the next.
constexpr qreal FlashOn = 0.95;
constexpr qreal FlashOff = 0.3;
// The fading of a coloured block takes this many updates, two seconds.
constexpr int FadingTicks = 8;
// The plain wall covers this much of the colour at most: the block still
// kills until it has turned plain, and a figure standing in it keeps it.
constexpr qreal MostCovered = 0.6;

// The wall piece that joins the cell's neighbouring blocks, as the scene
// draws it.
int neighboursOf(const Map &map, int x, int y)
{
    int mask = 0;
    if (x > 0 && (map[x - 1][y] & Cell::Block))
        mask |= 1;
    if (x < MapWidth - 1 && (map[x + 1][y] & Cell::Block))
        mask |= 2;
    if (y > 0 && (map[x][y - 1] & Cell::Block))
        mask |= 4;
    if (y < MapHeight - 1 && (map[x][y + 1] & Cell::Block))
        mask |= 8;
    return mask;
}

} // namespace

void BlockCues::show(SceneHolder *scene, const ProtoBuf::MapUpdate &update)
{
    follow(scene, update.coming_colors(), true, comingCues);
    follow(scene, update.fading_colors(), false, fadingCues);
}

void BlockCues::follow(SceneHolder *scene,
                       const google::protobuf::RepeatedPtrField<ProtoBuf::BlockCountdown> &countdowns, bool coming,
                       Cues &cues)
{
    QSet<int> named;
    for (const ProtoBuf::BlockCountdown &countdown : countdowns) {
        const int cell = static_cast<int>(countdown.cell());
        if (countdown.cell() >= static_cast<quint32>(MapWidth * MapHeight) || countdown.ticks() == 0)
            continue;
        const auto color = static_cast<Color>(countdown.color() & ColorMask);
        // A coming cue shows the colour to come; a fading one the plain wall
        // the block turns into, more of it with every update.
        Block *cue = cueAt(scene, cell, coming ? color : Color::None, cues);
        const int ticks = static_cast<int>(countdown.ticks());
        if (coming)
            cue->setOpacity(ticks % 2 == 0 ? FlashOn : FlashOff);
        else
            cue->setOpacity(MostCovered * (FadingTicks - qMin(ticks, FadingTicks) + 1) / FadingTicks);
        named.insert(cell);
    }
    for (auto cue = cues.begin(); cue != cues.end();) {
        if (named.contains(cue.key()) && cue.value()) {
            ++cue;
            continue;
        }
        delete cue.value().data();
        cue = cues.erase(cue);
    }
}

Block *BlockCues::cueAt(SceneHolder *scene, int cell, Color color, Cues &cues)
{
    const int x = cell / MapHeight;
    const int y = cell % MapHeight;
    const int neighbours = neighboursOf(scene->snapshot(), x, y);
    Block *cue = cues.value(cell);
    if (cue && cue->color() == color) {
        cue->setNeighbours(neighbours);
        return cue;
    }
    delete cue;
    cue = new Block(color, neighbours);
    cue->setZValue(CueZ);
    cue->setPos(SceneHolder::cellToPos(x, y));
    scene->addItem(cue);
    cues.insert(cell, cue);
    return cue;
}
