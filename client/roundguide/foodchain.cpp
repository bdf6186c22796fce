// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/foodchain.h"

namespace {
bool isPlayerColor(Color color)
{
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        if (playerColors[seat] == color)
            return true;
    }
    return false;
}
}

FoodChain::FoodChain(const QList<Color> &eatingOrder)
{
    for (Color color : eatingOrder) {
        if (isPlayerColor(color))
            order.append(color);
    }
}

bool FoodChain::isEmpty() const
{
    return order.isEmpty();
}

Color FoodChain::preyOf(Color color) const
{
    const int index = order.indexOf(color);
    if (index < 0 || index + 1 >= order.size())
        return Color::None;
    const Color prey = order.at(index + 1);
    return prey == color ? Color::None : prey;
}

Color FoodChain::hunterOf(Color color) const
{
    if (color == Color::None)
        return Color::None;
    for (Color hunter : order) {
        if (preyOf(hunter) == color)
            return hunter;
    }
    return Color::None;
}

QList<Color> FoodChain::chain() const
{
    QList<Color> colors;
    if (order.isEmpty())
        return colors;
    colors.append(order.first());
    for (Color next = preyOf(order.first()); next != Color::None; next = preyOf(next)) {
        colors.append(next);
        if (colors.count(next) > 1)
            break;
    }
    return colors;
}
