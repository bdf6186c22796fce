#ifndef BONUSPOINT_H
#define BONUSPOINT_H

#include "model/gameentity.h"
#include "model/map.h"

// A hundred round points, showing one of four pictures at random.
class BonusPoint : public GameEntity
{
public:
    enum { Type = QGraphicsItem::UserType + Cell::BonusPoint };

    explicit BonusPoint(QGraphicsItem *parent = nullptr);

    EnterResult enter(Actor *actor) override;
    void onEntered(Actor *actor) override;
};

#endif // BONUSPOINT_H
