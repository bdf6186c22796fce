// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/direction.h"

namespace {

constexpr quint32 directionBits[] = {0, 0x400, 0x800, 0x1000, 0x2000};
constexpr int DirectionCount = 5;

bool isKnown(Direction direction)
{
    const int value = static_cast<int>(direction);
    return value >= 0 && value < DirectionCount;
}

}

QPoint directionVector(Direction direction)
{
    switch (direction) {
    case Direction::Left:
        return QPoint(-1, 0);
    case Direction::Right:
        return QPoint(1, 0);
    case Direction::Up:
        return QPoint(0, -1);
    case Direction::Down:
        return QPoint(0, 1);
    case Direction::None:
        break;
    }
    return QPoint(0, 0);
}

quint32 directionToBits(Direction direction, quint32 defaultBits)
{
    if (!isKnown(direction))
        return defaultBits;
    return directionBits[static_cast<int>(direction)];
}

Direction bitsToDirection(quint32 bits, Direction defaultDirection)
{
    for (int value = 0; value < DirectionCount; ++value) {
        if (directionBits[value] == bits)
            return static_cast<Direction>(value);
    }
    return defaultDirection;
}
