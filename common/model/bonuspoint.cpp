// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bonuspoint.h"

#include "model/actor.h"
#include "model/spritesheets.h"
#include "servermode.h"

namespace {

constexpr int BonusValue = 100;
// The sheet holds four 16 x 16 pictures, 20 pixels apart behind a 2-pixel margin.
constexpr int PictureCount = 4;
constexpr int FramePitch = 20;
constexpr int FrameMargin = 2;

}

BonusPoint::BonusPoint(int picture, QGraphicsItem *parent)
    : GameEntity(parent)
    , shownPicture(picture)
{
    setType(Type);
    if (serverMode)
        return;
    // Shared by all bonus points for the life of the process.
    static const QPixmap *const pictures = new QPixmap(SpriteSheets::load(QStringLiteral("bonuspoints")));
    setPixmap(*pictures);
    setSourceRect(picture * FramePitch + FrameMargin, FrameMargin, CellSize, CellSize);
}

int BonusPoint::pictureFor(unsigned x, unsigned y, const QList<Color> &eatingOrder)
{
    // Only the look of the item, so not drawn from the game's generator: a
    // fixed mix of the cell and the round's order, the same in every process.
    quint32 hash = x * 73856093u ^ y * 19349663u;
    for (Color color : eatingOrder)
        hash = hash * 31u + colorBits(color);
    // The final mix of MurmurHash3, so that neighbouring cells differ.
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    return static_cast<int>(hash % PictureCount);
}

int BonusPoint::picture() const
{
    return shownPicture;
}

EnterResult BonusPoint::enter(Actor *actor)
{
    actor->addRoundPoints(BonusValue);
    return EnterResult::Consumed;
}

void BonusPoint::onEntered(Actor *actor)
{
    actor->playBonusSound();
}
