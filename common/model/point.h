// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef POINT_H
#define POINT_H

#include "model/gameentity.h"
#include "model/map.h"

// Ten round points. Its destroyed() signal lets the scene count the points left.
class Point : public GameEntity
{
public:
    enum {
        Type = QGraphicsItem::UserType + Cell::Point
    };

    explicit Point(QGraphicsItem *parent = nullptr);

    EnterResult enter(Actor *actor) override;
    void onEntered(Actor *actor) override;
};

#endif // POINT_H
