// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/gameentity.h"
#include "server.h"

#include <QVarLengthArray>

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
// answer. Two rectangles of positive size meet where each begins before
// the other ends, along both axes.
bool overlap(const QSizeF &aSize, const QPointF &aPlace, const QSizeF &bSize, const QPointF &bPlace)
{
    return aPlace.x() < bPlace.x() + bSize.width() && bPlace.x() < aPlace.x() + aSize.width()
        && aPlace.y() < bPlace.y() + bSize.height() && bPlace.y() < aPlace.y() + aSize.height();
}

// Where each figure stands while the meetings of a tick are settled, and
// its size. The figures' items stay where they are: every move of an item in
// the scene costs it the bookkeeping of a geometry change.
class FigurePlaces
{
public:
    explicit FigurePlaces(const QMap<Color, Actor *> &actors)
    {
        for (const Actor *actor : actors)
            entries.append({actor, actor->pos(), actor->boundingRect().size()});
    }

    QPointF &operator[](const Actor *actor) { return entry(actor).place; }
    QSizeF size(const Actor *actor) { return entry(actor).size; }

private:
    struct Entry {
        const Actor *actor;
        QPointF place;
        QSizeF size;
    };

    Entry &entry(const Actor *actor)
    {
        for (Entry &candidate : entries) {
            if (candidate.actor == actor)
                return candidate;
        }
        Q_UNREACHABLE();
    }

    QVarLengthArray<Entry, sizeof(playerColors) / sizeof(playerColors[0])> entries;
};

} // namespace

Map Server::calculateUpdates()
{
    Map words;
    // The wishes come in the order of their colours, one per colour.
    FigureSteps steps;
    for (auto wish = actorMovements.begin(); wish != actorMovements.end();) {
        Actor *figure = actors.value(wish.key());
        if (!figure) {
            ++wish;
            continue;
        }
        steps.append({wish.key(), stepFigure(figure, wish.value(), words)});
        if (figure->direction() == Direction::None)
            wish = actorMovements.erase(wish);
        else
            ++wish;
    }

    settleMeetings(steps, words);

    // Hand the moves to the scene: every figure still stands where the tick
    // began, snapped to its cell here, and the scene steps it to the cell
    // its Actor word names.
    for (const ColorStep &step : qAsConst(steps))
        actors.value(step.color)->setPos(cellToPos(step.step.from.x(), step.step.from.y()));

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

void Server::settleMeetings(const FigureSteps &steps, Map &words)
{
    QVarLengthArray<Actor *, 8> blocked;
    FigurePlaces places(actors);
    for (const ColorStep &step : steps) {
        const Color color = step.color;
        const QPoint from = step.step.from;
        const QPoint to = step.step.to;
        Actor *figure = actors.value(color);
        const QPointF before = places[figure].toPoint();
        places[figure] += directionVector(figure->direction()) * CellSize;

        Actor *eater = nullptr;
        Actor *eaten = nullptr;
        for (Actor *other : qAsConst(actors)) {
            if (other == figure || !overlap(places.size(figure), places[figure], places.size(other), places[other]))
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
                blocked.append(other);
                break;
            }
            blocked.append(figure);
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
