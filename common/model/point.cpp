// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/point.h"

#include "model/actor.h"
#include "model/spritesheets.h"
#include "servermode.h"

namespace {

constexpr int PointValue = 10;

}

Point::Point(QGraphicsItem *parent)
    : GameEntity(parent)
{
    setType(Type);
    if (serverMode)
        return;
    // Shared by all points for the life of the process.
    static const QPixmap *const picture = new QPixmap(SpriteSheets::load(QStringLiteral("points")));
    setPixmap(*picture);
}

EnterResult Point::enter(Actor *actor)
{
    actor->addRoundPoints(PointValue);
    return EnterResult::Consumed;
}

void Point::onEntered(Actor *actor)
{
    actor->startEatingSound();
}
