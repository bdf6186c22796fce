// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOODCHAIN_H
#define FOODCHAIN_H

#include "model/color.h"

#include <QList>

// Who eats whom in a round, read from its cyclic eating order the way the
// figures judge it (Actor::canEat): each colour eats the entry after its
// first one, and nothing when none follows or it would eat itself.
class FoodChain
{
public:
    FoodChain() = default;
    // Entries that are no player colour are left out.
    explicit FoodChain(const QList<Color> &order);

    bool isEmpty() const;
    // The colour that color eats, None when it eats no figure.
    Color preyOf(Color color) const;
    // The colour that eats color, None when no figure does.
    Color hunterOf(Color color) const;
    // From the order's first colour along what each eats, as long as the
    // chain goes on: a whole cycle ends with its first colour again.
    QList<Color> chain() const;

private:
    QList<Color> order;
};

#endif // FOODCHAIN_H
