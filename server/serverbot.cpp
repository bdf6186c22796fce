// SPDX-License-Identifier: GPL-3.0-or-later
#include "bots/botmaze.h"
#include "bots/hardbot.h"
#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/point.h"
#include "server.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

constexpr int SightRange = 4;
constexpr unsigned EscapeScore = 50;
constexpr unsigned OwnBlockScore = 5;
constexpr unsigned ChaseScore = 10;
constexpr unsigned BonusScore = 3;
constexpr unsigned PointScore = 1;

// Where an easy bot falls short of a normal one: it looks up on about every
// other tick only, so it notices everything later; it sees others only
// when they are closer; and now and then it takes any open way at all.
constexpr int EasyLooksOneIn = 2;
constexpr int EasySightRange = 3;
constexpr int EasyBlundersOneIn = 4;

int distance(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength();
}

void takeHardStep(const BotMaze &maze, Color color, GameRandom &random, QMap<Color, Direction> &wishes)
{
    const Direction step = HardBot::choose(maze, color, random);
    if (step != Direction::None)
        wishes[color] = step;
}

} // namespace

void Server::moveBots()
{
    if (settings.botLevel == BotLevel::Hard) {
        // Nothing moves while the bots choose: one look at the maze serves all.
        const BotMaze maze(grid, actors, eatingCycle);
        for (Color color : seatTable.bots()) {
            if (actors.value(color))
                takeHardStep(maze, color, gameRandom, actorMovements);
        }
        return;
    }
    for (Color color : seatTable.bots()) {
        if (Actor *figure = actors.value(color))
            botCalculate(figure);
    }
}

void Server::botCalculate(Actor *figure)
{
    if (settings.botLevel == BotLevel::Hard) {
        takeHardStep(BotMaze(grid, actors, eatingCycle), figure->color(), gameRandom, actorMovements);
        return;
    }
    const bool easy = settings.botLevel == BotLevel::Easy;
    if (easy && gameRandom.index(EasyLooksOneIn) != 0)
        return;

    // The open directions in ascending order, each with its score; kept on
    // the stack, since every bot asks in every tick.
    struct Candidate {
        Direction direction;
        unsigned score;
    };
    const QPoint cell = actorCell(figure);
    QVarLengthArray<Candidate, 4> candidates;
    if (cell.x() > 0)
        candidates.append({Direction::Left, 0});
    if (cell.x() < MapWidth - 1)
        candidates.append({Direction::Right, 0});
    if (cell.y() > 0)
        candidates.append({Direction::Up, 0});
    if (cell.y() < MapHeight - 1)
        candidates.append({Direction::Down, 0});

    auto itemAt = [this](const QPoint &at) { return grid[at.x()][at.y()]; };
    auto isBlock = [](const GameEntity *item) { return item && item->type() == Block::Type; };

    // Walls, and blocks that would kill this figure, are no way out.
    const auto blocked = [&](const Candidate &candidate) {
        const GameEntity *item = itemAt(cell + directionVector(candidate.direction));
        return isBlock(item) && item->color() != figure->color();
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), blocked), candidates.end());
    if (candidates.isEmpty())
        return;
    if (easy && gameRandom.index(EasyBlundersOneIn) == 0) {
        actorMovements[figure->color()] = candidates.at(gameRandom.index(candidates.size())).direction;
        return;
    }

    const int sightRange = easy ? EasySightRange : SightRange;
    QVarLengthArray<QPoint, 4> enemies;
    QVarLengthArray<QPoint, 4> food;
    for (Actor *other : qAsConst(actors)) {
        if (other == figure)
            continue;
        const QPoint otherCell = actorCell(other);
        if (distance(cell, otherCell) >= sightRange)
            continue;
        if (other->canEat(figure, eatingCycle))
            enemies.append(otherCell);
        else if (figure->canEat(other, eatingCycle))
            food.append(otherCell);
    }

    for (Candidate &candidate : candidates) {
        const QPoint next = cell + directionVector(candidate.direction);
        const GameEntity *item = itemAt(next);
        for (const QPoint &enemy : qAsConst(enemies)) {
            if (distance(next, enemy) >= distance(cell, enemy))
                candidate.score += EscapeScore;
            // An own coloured block kills whoever follows this figure in.
            if (isBlock(item))
                candidate.score += OwnBlockScore;
        }
        for (const QPoint &prey : qAsConst(food)) {
            if (distance(next, prey) <= distance(cell, prey))
                candidate.score += ChaseScore;
        }
        if (item && item->type() == BonusPoint::Type)
            candidate.score += BonusScore;
        else if (item && item->type() == Point::Type)
            candidate.score += PointScore;
    }

    unsigned best = 0;
    for (const Candidate &candidate : qAsConst(candidates))
        best = std::max(best, candidate.score);
    QVarLengthArray<Direction, 4> choices;
    for (const Candidate &candidate : qAsConst(candidates)) {
        if (candidate.score == best)
            choices.append(candidate.direction);
    }
    if (choices.contains(figure->direction()))
        return;
    actorMovements[figure->color()] = choices.at(gameRandom.index(choices.size()));
}
