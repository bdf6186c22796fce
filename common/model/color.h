// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COLOR_H
#define COLOR_H

#include <QString>
#include <QtGlobal>

// A player or block colour. Every value is one bit, so sets of colours are
// carried as plain unsigned bit sets (the low bits of a cell word).
enum class Color : quint32 {
    None = 0,
    Red = 1,
    Blue = 2,
    Green = 4,
    Yellow = 8
};

// The colour bits of a cell word.
constexpr quint32 ColorMask = 0x0F;

// The player colours in seat order, closed by None: seat i plays entry i,
// and the entries before the closing None are the most players a game has.
inline constexpr Color playerColors[] = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::None};

// The number of entries of playerColors before its closing None.
int playerColorCount();

// The bit value of a colour, for OR-ing it into cell words and masks.
constexpr quint32 colorBits(Color color)
{
    return static_cast<quint32>(color);
}

// Index of the highest set bit, -1 for None. Plus one it numbers the
// colour's pictures (":/actor1" is red).
int colorIndex(Color color);

// "none", "red", "blue", "green", "yellow", or "unknown" for anything else.
QString colorToString(Color color);

#endif // COLOR_H
