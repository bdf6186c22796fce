#ifndef BOTMAZE_H
#define BOTMAZE_H

#include "model/color.h"
#include "model/direction.h"
#include "model/map.h"

#include <QMap>
#include <QVarLengthArray>
#include <QVector>

#include <array>

class Actor;
class GameEntity;

// The maze and the figures as the planning bots see them in one tick:
// one byte per cell, a ring of walls around the grid so that no step
// needs a bounds check, and for each figure, on demand, how many steps it
// needs to every cell. Nothing moves while the bots of a tick choose, so
// one maze serves them all and each figure's ways are searched once.
class BotMaze
{
public:
    static constexpr int Columns = MapWidth + 2;
    static constexpr int Rows = MapHeight + 2;
    static constexpr int CellCount = Columns * Rows;
    // The steps to a cell a figure cannot reach.
    static constexpr quint8 Unreached = 255;

    struct Figure
    {
        Color color;
        int cell;
        Direction direction;
        int roundPoints;
        // The figures that eat this one, and those it eats, by index.
        QVarLengthArray<int, 3> hunters;
        QVarLengthArray<int, 3> prey;
    };

    // From one figure: the steps to each cell over the cells it may enter
    // without dying, and, as bits of directionBit(), the first steps of the
    // shortest ways there. reached lists the reached cells nearest first.
    struct Ways
    {
        std::array<quint8, CellCount> steps;
        std::array<quint8, CellCount> firstSteps;
        std::array<qint16, CellCount> reached;
        int reachedCount = 0;
    };

    BotMaze(const QVector<QVector<GameEntity *>> &grid, const QMap<Color, Actor *> &actors,
            const QList<Color> &eatingCycle);

    // The cell's word: Cell::Block with the block's colour, Cell::Point or
    // Cell::BonusPoint, or 0.
    quint8 word(int cell) const { return words[cell]; }
    // Whether a figure of that colour may step into the cell and live.
    bool isOpenTo(int cell, Color color) const
    {
        const quint8 at = words[cell];
        return !(at & Cell::Block) || (at & ColorMask) == colorBits(color);
    }
    const QVector<Figure> &figures() const { return figureList; }
    // The index of the figure of that colour, or -1.
    int figureOf(Color color) const;
    const Ways &ways(int figure) const
    {
        if (!searched[figure]) {
            search(figure, waysOf[figure]);
            searched[figure] = true;
        }
        return waysOf[figure];
    }

    // The cell one step away in a direction other than None.
    static int neighbour(int cell, Direction direction) { return cell + offsets[static_cast<int>(direction)]; }
    static int cellAt(int x, int y) { return (x + 1) * Rows + y + 1; }
    static quint8 directionBit(Direction direction) { return quint8(1u << static_cast<int>(direction)); }

private:
    void search(int figure, Ways &found) const;

    static constexpr std::array<int, 5> offsets{0, -Rows, Rows, -1, 1};

    std::array<quint8, CellCount> words;
    QVector<Figure> figureList;
    // Searched when first asked for.
    mutable QVector<Ways> waysOf;
    mutable QVector<bool> searched;
};

#endif // BOTMAZE_H
