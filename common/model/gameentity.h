// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEENTITY_H
#define GAMEENTITY_H

#include "model/color.h"
#include "model/pixmapitem.h"

class Actor;

// What happens to an actor that enters a cell's item.
enum class EnterResult {
    Nothing = 0, // the actor may stand there
    Consumed = 1, // the actor eats the item
    Killed = 2 // the actor dies
};

// The base of everything that stands in a cell. type() is
// QGraphicsItem::UserType plus the cell flag of the class, so code that
// holds a grid item compares type() with Block::Type, Point::Type, ...
class GameEntity : public PixmapItem
{
public:
    enum {
        Type = QGraphicsItem::UserType + 0x01
    };

    explicit GameEntity(QGraphicsItem *parent = nullptr);
    explicit GameEntity(Color color, QGraphicsItem *parent = nullptr);

    virtual Color color() const;
    // Whether an actor may move into the cell at all (server rule).
    virtual bool isEnterable(Actor *actor);
    // The server's rule for an actor moving into the cell; only called when
    // isEnterable is true.
    virtual EnterResult enter(Actor *actor);
    // The receiving side's show of that event: sounds, death sequence.
    virtual void onEntered(Actor *actor);
    int type() const override;

protected:
    void setType(int type);
    void setColor(Color color);

private:
    int itemType = Type;
    Color entityColor = Color::None;
};

#endif // GAMEENTITY_H
