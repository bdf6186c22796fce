// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/block.h"

#include "model/actor.h"
#include "model/spritesheets.h"
#include "servermode.h"

#include <QMap>

namespace {

// Sheets hold one 16 x 16 piece per neighbour mask, 20 pixels apart.
constexpr int FramePitch = 20;

// One sheet per colour, loaded when the first block of that colour is built.
const QPixmap &blockSheet(Color color)
{
    static QMap<Color, QPixmap> *const sheets = new QMap<Color, QPixmap>;
    auto found = sheets->find(color);
    if (found == sheets->end()) {
        const int number = color == Color::None ? 0 : colorIndex(color) + 1;
        found = sheets->insert(color, SpriteSheets::load(QStringLiteral("block%1").arg(number)));
    }
    return found.value();
}

}

Block::Block(Color color, int neighbours, QGraphicsItem *parent)
    : GameEntity(color, parent)
    , neighbourMask(neighbours)
{
    setType(Type);
    if (serverMode)
        return;
    setPixmap(blockSheet(color));
    setNeighbours(neighbours);
}

int Block::neighbours() const
{
    return neighbourMask;
}

void Block::setNeighbours(int neighbours)
{
    neighbourMask = neighbours;
    setSourceRect(neighbours * FramePitch, 0, CellSize, CellSize);
}

void Block::recolor(Color color, int neighbours)
{
    setColor(color);
    neighbourMask = neighbours;
    if (serverMode)
        return;
    setPixmap(blockSheet(color));
    setNeighbours(neighbours);
}

bool Block::isEnterable(Actor *)
{
    return color() != Color::None;
}

EnterResult Block::enter(Actor *actor)
{
    if (color() != Color::None && color() != actor->color())
        return EnterResult::Killed;
    return EnterResult::Nothing;
}

void Block::onEntered(Actor *actor)
{
    actor->die();
}
