#include "bots/botmaze.h"

#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/point.h"
#include "model/sceneholder.h"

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

} // namespace

BotMaze::BotMaze(const QVector<QVector<GameEntity *>> &grid, const QMap<Color, Actor *> &actors,
                 const QList<Color> &eatingCycle)
{
    words.fill(Cell::Block);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            words[cellAt(x, y)] = wordOf(grid[x][y]);
    }

    const QList<Actor *> scene = actors.values();
    for (const Actor *actor : scene) {
        const QPoint position = actor->pos().toPoint();
        const QPoint cell = SceneHolder::posToCell(position.x(), position.y());
        figureList.append({actor->color(), cellAt(cell.x(), cell.y()), actor->direction(), actor->roundPoints(), {}, {}});
    }
    for (int a = 0; a < scene.size(); ++a) {
        for (int b = 0; b < scene.size(); ++b) {
            if (a != b && scene.at(a)->canEat(scene.at(b), eatingCycle)) {
                figureList[a].prey.append(b);
                figureList[b].hunters.append(a);
            }
        }
    }
    waysOf.resize(figureList.size());
    searched.fill(false, figureList.size());
}

int BotMaze::figureOf(Color color) const
{
    for (int i = 0; i < figureList.size(); ++i) {
        if (figureList.at(i).color == color)
            return i;
    }
    return -1;
}

// A breadth-first search: every cell of one distance is done before the
// next distance begins, so a cell has collected the first steps of all its
// shortest ways by the time it passes them on. The start counts as reached
// at 0 steps, so no way leads back into it.
void BotMaze::search(int figure, Ways &found) const
{
    const Color color = figureList.at(figure).color;
    const int start = figureList.at(figure).cell;
    found.steps.fill(Unreached);
    found.firstSteps.fill(0);
    found.steps[start] = 0;
    int tail = 0;
    for (Direction direction : Steps) {
        const int next = neighbour(start, direction);
        if (!isOpenTo(next, color))
            continue;
        found.steps[next] = 1;
        found.firstSteps[next] = directionBit(direction);
        found.reached[tail++] = qint16(next);
    }
    for (int head = 0; head < tail; ++head) {
        const int cell = found.reached[head];
        const quint8 further = quint8(found.steps[cell] + 1);
        const quint8 first = found.firstSteps[cell];
        const auto visit = [&](int next) {
            if (!isOpenTo(next, color))
                return;
            if (found.steps[next] == Unreached) {
                found.steps[next] = further;
                found.firstSteps[next] = first;
                found.reached[tail++] = qint16(next);
            } else if (found.steps[next] == further) {
                found.firstSteps[next] |= first;
            }
        };
        visit(cell - Rows);
        visit(cell + Rows);
        visit(cell - 1);
        visit(cell + 1);
    }
    found.reachedCount = tail;
}
