// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BOTMAZE_H
#define BOTMAZE_H

#include "model/color.h"
#include "model/direction.h"
#include "model/map.h"

#include <QByteArray>
#include <QMap>
#include <QVarLengthArray>
#include <QVector>

#include <array>

class Actor;
class GameEntity;

// The maze and the figures as the planning bots see them in one tick: one
// byte per cell, with a ring of walls around the grid so that no step needs
// a bounds check, and the number of steps between any two open cells.
// Blocks of every colour are walls to those steps: a coloured block was a
// plain one before, and only its own figure may pass it. The steps depend
// on the walls alone, and the walls are the same in every round of the
// built-in maze, so they are worked out once (learnWays) and kept.
class BotMaze
{
public:
    static constexpr int Columns = MapWidth + 2;
    static constexpr int Rows = MapHeight + 2;
    static constexpr int CellCount = Columns * Rows;
    // The steps to a cell that cannot be reached.
    static constexpr quint8 Unreached = 255;

    struct Figure {
        Color color;
        int cell;
        Direction direction;
        int roundPoints;
        // The figures that eat this one, and those it eats, by index.
        QVarLengthArray<int, 3> hunters;
        QVarLengthArray<int, 3> prey;
    };

    BotMaze(const QVector<QVector<GameEntity *>> &grid, const QMap<Color, Actor *> &actors,
            const QList<Color> &eatingCycle);

    // Works out the steps between the open cells of the maze's walls, unless
    // they are the walls last learnt.
    static void learnWays(const Map &maze);

    // The cell's word: Cell::Block with the block's colour, Cell::Point or
    // Cell::BonusPoint, or 0.
    quint8 word(int cell) const { return words[cell]; }
    // Whether a figure of that colour may step into the cell and live.
    bool isOpenTo(int cell, Color color) const
    {
        const quint8 at = words[cell];
        return !(at & Cell::Block) || (at & ColorMask) == colorBits(color);
    }
    const QVarLengthArray<Figure, 4> &figures() const { return figureList; }
    // The index of the figure of that colour, or -1.
    int figureOf(Color color) const;

    // The open cells, each numbered by its place in this list.
    int openCount() const { return ways->cells.size(); }
    int openCell(int number) const { return ways->cells.at(number); }
    // The number of an open cell, -1 for a block.
    int openNumber(int cell) const { return ways->number[cell]; }
    // The word of the open cell of that number.
    quint8 openWord(int number) const { return openWords[number]; }
    // The steps from a cell to every open cell, by the open cells' numbers.
    // From a block (a figure in its own block), the way leads out through
    // its open neighbours; the row is then written to spare and returned.
    const quint8 *stepsFrom(int cell, std::array<quint8, CellCount> &spare) const;

    // The cell one step away in a direction other than None.
    static int neighbour(int cell, Direction direction) { return cell + offsets[static_cast<int>(direction)]; }
    static int cellAt(int x, int y) { return (x + 1) * Rows + y + 1; }

    // The steps between the open cells of one set of walls.
    struct Ways {
        // One byte per cell, 1 for a wall: what the steps were worked out for.
        std::array<quint8, CellCount> walls;
        // The number of each open cell, -1 for a wall.
        std::array<int, CellCount> number;
        QVector<int> cells;
        // Row a, column b: the steps from open cell a to open cell b.
        QByteArray steps;

        void learn(const std::array<quint8, CellCount> &wallsNow);
    };

private:
    static constexpr std::array<int, 5> offsets{0, -Rows, Rows, -1, 1};

    const Ways *ways;
    std::array<quint8, CellCount> words;
    std::array<quint8, CellCount> openWords;
    QVarLengthArray<Figure, 4> figureList;
};

#endif // BOTMAZE_H
