#include "model/bonuspoint.h"

#include "model/actor.h"
#include "servermode.h"

#include <QRandomGenerator>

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
    // Only the look of the item: not part of the game, so not from its generator.
    const int picture = QRandomGenerator::global()->bounded(PictureCount);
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
