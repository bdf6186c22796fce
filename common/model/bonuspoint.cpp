#include "model/bonuspoint.h"

#include "model/actor.h"
#include "model/globals.h"
#include "servermode.h"

namespace {

constexpr int BonusValue = 100;
// The sheet holds four 16 x 16 pictures, 20 pixels apart behind a 2-pixel margin.
constexpr int PictureCount = 4;
constexpr int FramePitch = 20;
constexpr int FrameMargin = 2;

}

BonusPoint::BonusPoint(QGraphicsItem *parent)
    : GameEntity(parent)
{
    setType(Type);
    if (serverMode)
        return;
    // Shared by all bonus points for the life of the process.
    static const QPixmap *const pictures = new QPixmap(QStringLiteral(":/bonuspoints"));
    setPixmap(*pictures);
    const int picture = randomIndex(PictureCount);
    setSourceRect(picture * FramePitch + FrameMargin, FrameMargin, CellSize, CellSize);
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
