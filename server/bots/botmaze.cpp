// SPDX-License-Identifier: GPL-3.0-or-later
#include "bots/botmaze.h"

#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/point.h"
#include "model/sceneholder.h"

#include <algorithm>

namespace {

constexpr Direction Steps[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

quint8 wordOf(const GameEntity *item)
{
    if (!item)
        return 0;
    switch (item->type()) {
    case Block::Type:
        return quint8(Cell::Block | colorBits(item->color()));
    case Point::Type:
        return Cell::Point;
    case BonusPoint::Type:
        return Cell::BonusPoint;
    default:
        return 0;
    }
}

// The built-in maze has the same walls in every round.
BotMaze::Ways &learnt()
{
    static BotMaze::Ways ways;
    return ways;
}

// The walls of the words, learnt unless they are known already.
const BotMaze::Ways &waysFor(const std::array<quint8, BotMaze::CellCount> &words)
{
    std::array<quint8, BotMaze::CellCount> walls;
    for (int cell = 0; cell < BotMaze::CellCount; ++cell)
        walls[cell] = (words[cell] & Cell::Block) ? 1 : 0;
    BotMaze::Ways &ways = learnt();
    if (walls != ways.walls || ways.cells.isEmpty())
        ways.learn(walls);
    return ways;
}

} // namespace

void BotMaze::Ways::learn(const std::array<quint8, CellCount> &wallsNow)
{
    walls = wallsNow;
    cells.clear();
    for (int cell = 0; cell < CellCount; ++cell) {
        number[cell] = walls[cell] ? -1 : cells.size();
        if (number[cell] >= 0)
            cells << cell;
    }
    const int count = cells.size();
    steps = QByteArray(count * count, char(Unreached));
    QVector<int> queue(count);
    for (int from = 0; from < count; ++from) {
        quint8 *row = reinterpret_cast<quint8 *>(steps.data()) + from * count;
        row[from] = 0;
        queue[0] = cells.at(from);
        int tail = 1;
        for (int head = 0; head < tail; ++head) {
            const int cell = queue.at(head);
            const quint8 further = quint8(std::min(row[number[cell]] + 1, int(Unreached) - 1));
            for (Direction direction : Steps) {
                const int next = neighbour(cell, direction);
                const int at = number[next];
                if (at < 0 || row[at] != Unreached)
                    continue;
                row[at] = further;
                queue[tail++] = next;
            }
        }
    }
}

BotMaze::BotMaze(const QVector<QVector<GameEntity *>> &grid, const QMap<Color, Actor *> &actors,
                 const QList<Color> &eatingCycle)
{
    words.fill(Cell::Block);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            words[cellAt(x, y)] = wordOf(grid[x][y]);
    }
    ways = &waysFor(words);
    for (int number = 0; number < ways->cells.size(); ++number)
        openWords[number] = words[ways->cells.at(number)];

    QVarLengthArray<Actor *, 4> scene;
    for (Actor *actor : actors) {
        const QPoint position = actor->pos().toPoint();
        const QPoint cell = SceneHolder::posToCell(position.x(), position.y());
        figureList.append(
            {actor->color(), cellAt(cell.x(), cell.y()), actor->direction(), actor->roundPoints(), {}, {}});
        scene.append(actor);
    }
    for (int a = 0; a < scene.size(); ++a) {
        for (int b = 0; b < scene.size(); ++b) {
            if (a != b && scene.at(a)->canEat(scene.at(b), eatingCycle)) {
                figureList[a].prey.append(b);
                figureList[b].hunters.append(a);
            }
        }
    }
}

void BotMaze::learnWays(const Map &maze)
{
    std::array<quint8, CellCount> words;
    words.fill(Cell::Block);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            words[cellAt(x, y)] = quint8(maze[x][y]);
    }
    waysFor(words);
}

int BotMaze::figureOf(Color color) const
{
    for (int i = 0; i < figureList.size(); ++i) {
        if (figureList.at(i).color == color)
            return i;
    }
    return -1;
}

const quint8 *BotMaze::stepsFrom(int cell, std::array<quint8, CellCount> &spare) const
{
    const int count = ways->cells.size();
    if (ways->number[cell] >= 0)
        return reinterpret_cast<const quint8 *>(ways->steps.constData()) + ways->number[cell] * count;
    std::fill(spare.begin(), spare.begin() + count, Unreached);
    for (Direction direction : Steps) {
        const int out = ways->number[neighbour(cell, direction)];
        if (out < 0)
            continue;
        const quint8 *row = reinterpret_cast<const quint8 *>(ways->steps.constData()) + out * count;
        for (int to = 0; to < count; ++to)
            spare[to] = std::min<quint8>(spare[to], quint8(std::min(row[to] + 1, int(Unreached))));
    }
    return spare.data();
}
