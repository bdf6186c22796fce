#include "model/gameentity.h"

GameEntity::GameEntity(QGraphicsItem *parent)
    : PixmapItem(parent)
{
}

GameEntity::GameEntity(Color color, QGraphicsItem *parent)
    : PixmapItem(parent), entityColor(color)
{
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

void GameEntity::setType(int type)
{
    itemType = type;
}
