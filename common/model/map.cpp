// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/map.h"

#include "model/gamerandom.h"

#include <QList>
#include <QPoint>
#include <QtGlobal>

#include <cstdlib>

namespace {

const char *const mazeRows[MapHeight] = {
    "             #      #              ", " #### ###### # #### # # ###### ### ", "             #               #     ",
    " # ##### # #   #   # # ### #   # # ", " #   #   # # # # # # # #   ##  # # ", " #   #   # #   # # # # ### # # # # ",
    " # # # # # # # #   # # #   #  ## # ", " #   #   ###   ##### # ### #   # # ", " ###                             # ",
    " #    # ### #### #### #### #####   ", "   #### #   #..# #..# #..#   #   # ", " # #    ### #..# #..# #### # # # # ",
    " #    # #   #..# #..# #          # ", " # #### #   #### #### #  # ##### # ", "          #              #         ",
    " #### ###### # ##### # ####### ### ", "             #       #             ",
};

// Actors start at least this many steps apart while the maze has room.
constexpr int InitialActorDistance = 5;
constexpr int ActorDistanceRelief = 2;

int manhattanDistance(const QPoint &a, const QPoint &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

QList<QPoint> freeCells(const Map &map)
{
    QList<QPoint> cells;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (map[x][y] == 0)
                cells.append(QPoint(x, y));
        }
    }
    return cells;
}

}

Map::Map()
    : words(MapWidth * MapHeight, 0)
{
}

Map Map::defaultMaze()
{
    Map map;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            switch (mazeRows[y][x]) {
            case '#':
                map[x][y] = Cell::Block;
                break;
            case '.':
                map[x][y] = Cell::Point;
                break;
            default:
                break;
            }
        }
    }
    return map;
}

void fillEmptyCells(Map &map, quint32 value)
{
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (map[x][y] == 0)
                map[x][y] = value;
            else if (map[x][y] == Cell::Point)
                map[x][y] = 0;
        }
    }
}

void placeActors(Map &map, unsigned count, const Color *colors, GameRandom &random)
{
    int minimumDistance = InitialActorDistance;
    QList<QPoint> placed;
    bool allPlaced = false;
    while (!allPlaced) {
        for (const QPoint &cell : qAsConst(placed))
            map[cell.x()][cell.y()] = 0;
        placed.clear();
        QList<QPoint> candidates = freeCells(map);
        allPlaced = true;
        for (unsigned i = 0; i < count; ++i) {
            const int r = random.index(candidates.size());
            const QPoint cell = candidates.takeAt(r);
            map[cell.x()][cell.y()] = colorBits(colors[i]) | Cell::Actor;
            placed.append(cell);
            for (int k = candidates.size() - 1; k >= 0; --k) {
                if (manhattanDistance(candidates.at(k), cell) < minimumDistance)
                    candidates.removeAt(k);
            }
            if (candidates.isEmpty()) {
                qt_message_output(QtWarningMsg, QMessageLogContext(),
                                  QStringLiteral("There are no more valid positions for actors left on the map"));
                minimumDistance -= ActorDistanceRelief;
                allPlaced = i == count - 1;
                break;
            }
        }
    }
}
