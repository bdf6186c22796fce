// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAP_H
#define MAP_H

#include "model/color.h"

#include <QVector>
#include <QtGlobal>

class GameRandom;

// The one playing field: 35 columns by 17 rows of 16-pixel cells.
constexpr int MapWidth = 35;
constexpr int MapHeight = 17;
constexpr int CellSize = 16;

// The bits of a cell word. The colour bits (ColorMask) say whose block,
// actor or event it is; 0 means nothing happens to the cell.
namespace Cell {
constexpr quint32 Block = 0x10;
constexpr quint32 Point = 0x20;
constexpr quint32 BonusPoint = 0x40;
constexpr quint32 Actor = 0x80;
constexpr quint32 Eaten = 0x100;
constexpr quint32 Death = 0x200;
}

// A grid of cell words addressed map[x][y]: MapWidth columns of MapHeight
// words, all 0 when made. Flattened it runs column by column, cell (x, y) at
// x * MapHeight + y, the order of the wire. Copies share their words until
// one of them is written, so a Map is cheap to pass and to return.
class Map
{
public:
    Map();
    // The built-in maze: walls as Cell::Block, the three inner boxes as
    // Cell::Point, everything else 0.
    static Map defaultMaze();

    quint32 *operator[](int x) { return words.data() + x * MapHeight; }
    const quint32 *operator[](int x) const { return words.constData() + x * MapHeight; }
    // Every word in wire order.
    const QVector<quint32> &cells() const { return words; }

    bool operator==(const Map &other) const { return words == other.words; }
    bool operator!=(const Map &other) const { return words != other.words; }

private:
    QVector<quint32> words;
};

// Every 0 word becomes value and every word that is exactly Cell::Point
// becomes 0; all other words stay.
void fillEmptyCells(Map &map, quint32 value);
// Writes colors[i] | Cell::Actor into count distinct empty cells that lie
// apart from each other, coming closer only when the maze runs out of room.
// The cells are drawn from random.
void placeActors(Map &map, unsigned count, const Color *colors, GameRandom &random);

#endif // MAP_H
