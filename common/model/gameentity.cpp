// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/gameentity.h"

#include "servermode.h"

GameEntity::GameEntity(QGraphicsItem *parent)
    : GameEntity(Color::None, parent)
{
}

GameEntity::GameEntity(Color color, QGraphicsItem *parent)
    : PixmapItem(parent)
    , entityColor(color)
{
    // The server draws nothing: hidden, its items never have the scene
    // schedule repaints of every item after each move.
    if (serverMode)
        hide();
}

Color GameEntity::color() const
{
    return entityColor;
}

bool GameEntity::isEnterable(Actor *)
{
    return true;
}

EnterResult GameEntity::enter(Actor *)
{
    return EnterResult::Nothing;
}

void GameEntity::onEntered(Actor *)
{
}

int GameEntity::type() const
{
    return itemType;
}

void GameEntity::setColor(Color color)
{
    entityColor = color;
}

void GameEntity::setType(int type)
{
    itemType = type;
}
