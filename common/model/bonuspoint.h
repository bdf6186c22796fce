// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BONUSPOINT_H
#define BONUSPOINT_H

#include "model/color.h"
#include "model/gameentity.h"
#include "model/map.h"

#include <QList>

// A hundred round points, showing one of four pictures.
class BonusPoint : public GameEntity
{
public:
    enum {
        Type = QGraphicsItem::UserType + Cell::BonusPoint
    };

    // picture: 0 to 3, see pictureFor().
    explicit BonusPoint(int picture = 0, QGraphicsItem *parent = nullptr);

    // The picture of a bonus point at cell (x, y) in a round of that eating
    // order: made only of what every client and a replay know alike, so all
    // of them show the same fruit for the same bonus point.
    static int pictureFor(unsigned x, unsigned y, const QList<Color> &eatingOrder);
    int picture() const;

    EnterResult enter(Actor *actor) override;
    void onEntered(Actor *actor) override;

private:
    int shownPicture;
};

#endif // BONUSPOINT_H
