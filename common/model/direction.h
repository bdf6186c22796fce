// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DIRECTION_H
#define DIRECTION_H

#include <QPoint>
#include <QtGlobal>

// A step of one cell; y grows downwards.
enum class Direction : int {
    None = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4
};

// The unit step of a direction, (0, 0) for None and any unknown value.
QPoint directionVector(Direction direction);

// The wire code of a direction (0, 0x400, 0x800, 0x1000, 0x2000), or
// defaultBits for a value outside None..Down.
quint32 directionToBits(Direction direction, quint32 defaultBits);

// The direction of a wire code, or defaultDirection for anything that is not
// exactly one of the five codes.
Direction bitsToDirection(quint32 bits, Direction defaultDirection);

#endif // DIRECTION_H
