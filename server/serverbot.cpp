#include "server.h"

#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/globals.h"
#include "model/point.h"

#include <algorithm>

namespace {

constexpr int SightRange = 4;
constexpr unsigned EscapeScore = 50;
constexpr unsigned OwnBlockScore = 5;
constexpr unsigned ChaseScore = 10;
constexpr unsigned BonusScore = 3;
constexpr unsigned PointScore = 1;

int distance(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength();
}

} // namespace

void Server::botCalculate(Actor *figure)
{
    const QPoint cell = actorCell(figure);
    QMap<Direction, unsigned> scores;
    if (cell.x() > 0)
        scores[Direction::Left] = 0;
    if (cell.x() < MAP_WIDTH - 1)
        scores[Direction::Right] = 0;
    if (cell.y() > 0)
        scores[Direction::Up] = 0;
    if (cell.y() < MAP_HEIGHT - 1)
        scores[Direction::Down] = 0;

    auto itemAt = [this](const QPoint &at) { return grid[at.x()][at.y()]; };
    auto isBlock = [](const GameEntity *item) { return item && item->type() == Block::Type; };

    // Walls, and blocks that would kill this figure, are no way out.
    for (auto candidate = scores.begin(); candidate != scores.end();) {
        const GameEntity *item = itemAt(cell + directionVector(candidate.key()));
        if (isBlock(item) && item->color() != figure->color())
            candidate = scores.erase(candidate);
        else
            ++candidate;
    }
    if (scores.isEmpty())
        return;

    QList<QPoint> enemies;
    QList<QPoint> food;
    for (Actor *other : qAsConst(actors)) {
        if (other == figure)
            continue;
        const QPoint otherCell = actorCell(other);
        if (distance(cell, otherCell) >= SightRange)
            continue;
        if (other->canEat(figure, eatingCycle))
            enemies << otherCell;
        else if (figure->canEat(other, eatingCycle))
            food << otherCell;
    }

    for (auto candidate = scores.begin(); candidate != scores.end(); ++candidate) {
        const QPoint next = cell + directionVector(candidate.key());
        const GameEntity *item = itemAt(next);
        for (const QPoint &enemy : qAsConst(enemies)) {
            if (distance(next, enemy) >= distance(cell, enemy))
                candidate.value() += EscapeScore;
            // An own coloured block kills whoever follows this figure in.
            if (isBlock(item))
                candidate.value() += OwnBlockScore;
        }
        for (const QPoint &prey : qAsConst(food)) {
            if (distance(next, prey) <= distance(cell, prey))
                candidate.value() += ChaseScore;
        }
        if (item && item->type() == BonusPoint::Type)
            candidate.value() += BonusScore;
        else if (item && item->type() == Point::Type)
            candidate.value() += PointScore;
    }

    const unsigned best = *std::max_element(scores.cbegin(), scores.cend());
    QList<Direction> choices;
    for (auto candidate = scores.cbegin(); candidate != scores.cend(); ++candidate) {
        if (candidate.value() == best)
            choices << candidate.key();
    }
    if (choices.contains(figure->direction()))
        return;
    actorMovements[figure->color()] = choices.at(randomIndex(choices.size()));
}
