// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/gameentity.h"
#include "server.h"

#include <algorithm>

namespace {

QPoint clampedStep(const QPoint &cell, Direction direction)
{
    const QPoint next = cell + directionVector(direction);
    return QPoint(std::clamp(next.x(), 0, MapWidth - 1), std::clamp(next.y(), 0, MapHeight - 1));
}

// Figures are unrotated rectangles without children, so their shapes meet
// exactly where their rectangles do, here at the places given for them;
// Qt's own test would build and intersect two painter paths for the same
// answer.
bool overlap(const Actor *a, const QPointF &aPlace, const Actor *b, const QPointF &bPlace)
{
    return QRectF(aPlace, a->boundingRect().size()).intersects(QRectF(bPlace, b->boundingRect().size()));
}

// Where each figure stands while the meetings of a tick are settled, by
// seat. The figures' items stay where they are: every move of an item in
// the scene costs it the bookkeeping of a geometry change.
class FigurePlaces
{
public:
    explicit FigurePlaces(const QMap<Color, Actor *> &actors)
    {
        for (const Actor *actor : actors)
            places[colorIndex(actor->color())] = actor->pos();
    }

    QPointF &operator[](const Actor *actor) { return places[colorIndex(actor->color())]; }

private:
    QPointF places[sizeof(playerColors) / sizeof(playerColors[0])];
};

} // namespace

Map Server::calculateUpdates()
{
    Map words;
    QMap<Color, FigureStep> steps;
    for (auto wish = actorMovements.begin(); wish != actorMovements.end();) {
        Actor *figure = actors.value(wish.key());
        if (!figure) {
            ++wish;
            continue;
        }
        steps[wish.key()] = stepFigure(figure, wish.value(), words);
        if (figure->direction() == Direction::None)
            wish = actorMovements.erase(wish);
        else
            ++wish;
    }

    settleMeetings(steps, words);

    // Hand the moves to the scene: every figure still stands where the tick
    // began, snapped to its cell here, and the scene steps it to the cell
    // its Actor word names.
    for (auto step = steps.constBegin(); step != steps.constEnd(); ++step)
        actors.value(step.key())->setPos(cellToPos(step.value().from.x(), step.value().from.y()));

    return words;
}

Server::FigureStep Server::stepFigure(Actor *figure, Direction wish, Map &words)
{
    const QPoint from = actorCell(figure);
    QPoint to;
    Direction direction = wish;
    if (!tryDirection(figure, from, direction, &to, words)) {
        const Direction going = figure->direction();
        if (going == direction || !tryDirection(figure, from, going, &to, words))
            direction = Direction::None;
        else
            direction = going;
    }
    figure->setDirection(direction);
    if (direction == Direction::None)
        to = from;
    return {from, to};
}

bool Server::tryDirection(Actor *figure, const QPoint &from, Direction direction, QPoint *to, Map &words)
{
    *to = clampedStep(from, direction);
    GameEntity *item = grid[to->x()][to->y()];
    if (item && item != grid[from.x()][from.y()]) {
        if (!item->isEnterable(figure))
            return false;
        enterItem(figure, item, *to, words);
    }
    return *to != from;
}

void Server::enterItem(Actor *figure, GameEntity *item, const QPoint &cell, Map &words)
{
    const Color color = figure->color();
    switch (item->enter(figure)) {
    case EnterResult::Consumed:
        words[cell.x()][cell.y()] = colorBits(color) | Cell::Eaten;
        break;
    case EnterResult::Killed:
        words[cell.x()][cell.y()] = colorBits(color) | Cell::Death;
        if (Actor *owner = actors.value(item->color()))
            owner->addRoundPoints(figure->roundPoints());
        figure->finishRound(true);
        finishRoundPending = true;
        break;
    case EnterResult::Nothing:
        break;
    }
}

void Server::settleMeetings(const QMap<Color, FigureStep> &steps, Map &words)
{
    QList<Actor *> blocked;
    FigurePlaces places(actors);
    for (auto step = steps.constBegin(); step != steps.constEnd(); ++step) {
        const Color color = step.key();
        const QPoint from = step.value().from;
        const QPoint to = step.value().to;
        Actor *figure = actors.value(color);
        const QPointF before = places[figure].toPoint();
        places[figure] += directionVector(figure->direction()) * CellSize;

        Actor *eater = nullptr;
        Actor *eaten = nullptr;
        for (Actor *other : qAsConst(actors)) {
            if (other == figure || !overlap(figure, places[figure], other, places[other]))
                continue;
            if (figure->direction() == other->direction())
                continue;
            if (other->canEat(figure, eatingCycle)) {
                eater = other;
                eaten = figure;
                break;
            }
            if (figure->canEat(other, eatingCycle)) {
                eater = figure;
                eaten = other;
                blocked << other;
                break;
            }
            blocked << figure;
        }

        if (eater) {
            words[to.x()][to.y()] |= Cell::Actor | Cell::Death | colorBits(eater->color()) | colorBits(eaten->color());
            eater->addRoundPoints(eaten->roundPoints());
            eaten->finishRound(true);
            finishRoundPending = true;
        } else if (blocked.contains(figure)) {
            places[figure] = before;
            words[from.x()][from.y()] |= colorBits(color) | Cell::Actor;
        } else {
            words[to.x()][to.y()] |= colorBits(color) | Cell::Actor;
        }
    }
}
