// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BLOCK_H
#define BLOCK_H

#include "model/gameentity.h"
#include "model/map.h"

// A wall (colour None) or a block that has taken a player's colour: it lets
// its own colour pass and kills every other.
class Block : public GameEntity
{
public:
    enum {
        Type = QGraphicsItem::UserType + Cell::Block
    };

    // neighbours: 1 left, 2 right, 4 up, 8 down hold a block too.
    Block(Color color, int neighbours, QGraphicsItem *parent = nullptr);

    int neighbours() const;
    // Shows the wall piece that joins the given neighbours.
    void setNeighbours(int neighbours);
    // Turns into the block of another colour, as a new one would be.
    void recolor(Color color, int neighbours);

    bool isEnterable(Actor *actor) override;
    EnterResult enter(Actor *actor) override;
    void onEntered(Actor *actor) override;

private:
    int neighbourMask;
};

#endif // BLOCK_H
