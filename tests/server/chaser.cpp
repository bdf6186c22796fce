// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"

#include "fixtures/steering.h"
#include "model/map.h"

void Chaser::apply(const ProtoBuf::MapUpdate &update)
{
    if (update.eating_order_size() > 0) {
        walls.clear();
        order.clear();
        for (quint32 color : update.eating_order())
            order << color;
    }
    for (int i = 0; i < update.field_size(); ++i) {
        const quint32 word = update.field(i);
        const QPoint cell(i / MapHeight, i % MapHeight);
        if (word & Cell::Block)
            walls.insert(cell);
        if (word & Cell::Actor) {
            for (quint32 color = 1; color <= 8; color <<= 1) {
                if (word & color)
                    figures[color] = cell;
            }
        }
    }
}

Direction Chaser::nextStep() const
{
    const QPoint from = figures.value(own, QPoint(-1, -1));
    QPoint to(-1, -1);
    for (int i = 0; i + 1 < order.size(); ++i) {
        if (order.at(i + 1) == own)
            to = figures.value(order.at(i), QPoint(-1, -1));
    }
    if (from.x() < 0 || to.x() < 0)
        return Direction::None;
    return firstStepTowards(from, to, [this](const QPoint &cell) { return walls.contains(cell); });
}
