// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/roundstory.h"

#include "model/actor.h"
#include "model/block.h"
#include "model/sceneholder.h"
#include "roundguide/foodchain.h"

namespace {
// The block in a cell of the scene, colour None when there is none.
Color blockColor(const SceneHolder &scene, int x, int y)
{
    const QPoint corner = SceneHolder::cellToPos(x, y);
    const QRectF cell(corner, QSizeF(CellSize, CellSize));
    const QList<QGraphicsItem *> items = scene.items(cell.center());
    for (const QGraphicsItem *item : items) {
        if (item->type() == Block::Type)
            return static_cast<const Block *>(item)->color();
    }
    return Color::None;
}
}

void RoundStory::begin(const ProtoBuf::MapUpdate &update, const SceneHolder &scene)
{
    // A round joined when no point is left is already over.
    running = scene.pointsLeft() > 0;
    ending.clear();
    keepRoundPoints(update);
}

bool RoundStory::read(const ProtoBuf::MapUpdate &update, const SceneHolder &scene)
{
    if (!running)
        return false;
    for (int index = 0; index < update.field_size(); ++index) {
        const quint32 word = update.field(index);
        if (word & Cell::Death)
            readDeath(word, index / MapHeight, index % MapHeight, update, scene);
    }
    if (scene.pointsLeft() == 0)
        ending.append(Event{Event::Cause::AllPointsEaten});
    keepRoundPoints(update);
    running = ending.isEmpty();
    return !running;
}

bool RoundStory::isOver() const
{
    return !running && !ending.isEmpty();
}

const QList<RoundStory::Event> &RoundStory::events() const
{
    return ending;
}

// As the scene judges a kill: each colour of the word is eaten by the first
// other colour of the word that eats it. A word of one colour is a figure
// that ran into a block.
void RoundStory::readDeath(quint32 word, int x, int y, const ProtoBuf::MapUpdate &update, const SceneHolder &scene)
{
    QList<Color> colors;
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        if (word & colorBits(playerColors[seat]))
            colors.append(playerColors[seat]);
    }
    if (colors.size() == 1) {
        ending.append(Event{Event::Cause::RanIntoBlock, colors.first(), blockColor(scene, x, y)});
        return;
    }
    const FoodChain chain(scene.eatingOrder());
    for (Color eaten : qAsConst(colors)) {
        const Color eater = chain.hunterOf(eaten);
        if (eater == eaten || !colors.contains(eater))
            continue;
        const int seat = colorIndex(eater);
        quint32 won = 0;
        if (seat < update.round_points_size() && seat < roundPoints.size())
            won = update.round_points(seat) - qMin(update.round_points(seat), roundPoints.at(seat));
        ending.append(Event{Event::Cause::Eaten, eaten, eater, won});
    }
}

void RoundStory::keepRoundPoints(const ProtoBuf::MapUpdate &update)
{
    roundPoints = QVector<quint32>(update.round_points().begin(), update.round_points().end());
}
