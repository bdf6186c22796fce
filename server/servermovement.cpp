#include "server.h"

#include "model/actor.h"
#include "model/gameentity.h"

#include <QPair>

#include <algorithm>

namespace {

QPoint clampedStep(const QPoint &cell, Direction direction)
{
    const QPoint next = cell + directionVector(direction);
    return QPoint(std::clamp(next.x(), 0, MAP_WIDTH - 1), std::clamp(next.y(), 0, MAP_HEIGHT - 1));
}

// Figures are unrotated rectangles without children, so their shapes meet
// exactly where their rectangles do; Qt's own test would build and
// intersect two painter paths for the same answer.
bool overlap(const Actor *a, const Actor *b)
{
    return QRectF(a->pos(), a->boundingRect().size()).intersects(QRectF(b->pos(), b->boundingRect().size()));
}

} // namespace

Map Server::calculateUpdates()
{
    Map result;
    QMap<Color, QPair<QPoint, QPoint>> movements;

    // Each figure tries its wish first, then the way it is already going;
    // with both refused it stops and the wish is dropped.
    for (auto wish = actorMovements.begin(); wish != actorMovements.end();) {
        const Color color = wish.key();
        Actor *figure = actors.value(color);
        if (!figure) {
            ++wish;
            continue;
        }
        const QPoint old = actorCell(figure);
        Direction direction = wish.value();
        bool retried = false;
        QPoint next;
        for (;;) {
            next = clampedStep(old, direction);
            GameEntity *item = grid[next.x()][next.y()];
            GameEntity *here = grid[old.x()][old.y()];
            bool refused = false;
            if (item && item != here) {
                if (!item->isEnterable(figure)) {
                    refused = true;
                } else {
                    switch (item->enter(figure)) {
                    case EnterResult::Consumed:
                        result[next.x()][next.y()] = colorBits(color) | Cell::Eaten;
                        break;
                    case EnterResult::Killed:
                        result[next.x()][next.y()] = colorBits(color) | Cell::Death;
                        if (Actor *owner = actors.value(item->color()))
                            owner->addRoundPoints(figure->roundPoints());
                        figure->finishRound(true);
                        finishRoundPending = true;
                        break;
                    case EnterResult::Nothing:
                        break;
                    }
                }
            }
            if (!refused && next != old)
                break;
            if (retried || figure->direction() == direction) {
                direction = Direction::None;
                next = old;
                break;
            }
            retried = true;
            direction = figure->direction();
        }

        movements[color] = qMakePair(old, next);
        figure->setDirection(direction);
        if (direction == Direction::None)
            wish = actorMovements.erase(wish);
        else
            ++wish;
    }

    // Move the figures one after the other and settle every meeting by the
    // eating order.
    QList<Actor *> blocked;
    for (auto move = movements.constBegin(); move != movements.constEnd(); ++move) {
        const Color color = move.key();
        const QPoint old = move.value().first;
        const QPoint next = move.value().second;
        Actor *figure = actors.value(color);
        const QPointF before = figure->pos().toPoint();
        figure->move(figure->direction());

        Actor *eater = nullptr;
        Actor *eaten = nullptr;
        for (Actor *other : qAsConst(actors)) {
            if (other == figure || !overlap(figure, other))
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
            result[next.x()][next.y()] |= Cell::Actor | Cell::Death | colorBits(eater->color()) | colorBits(eaten->color());
            eater->addRoundPoints(eaten->roundPoints());
            eaten->finishRound(true);
            finishRoundPending = true;
        } else if (blocked.contains(figure)) {
            figure->setPos(before);
            result[old.x()][old.y()] |= colorBits(color) | Cell::Actor;
        } else {
            result[next.x()][next.y()] |= colorBits(color) | Cell::Actor;
        }
    }

    // Hand the moves to the scene: it steps every figure from its old cell
    // to the one its Actor word names.
    for (auto move = movements.constBegin(); move != movements.constEnd(); ++move)
        actors.value(move.key())->setPos(cellToPos(move.value().first.x(), move.value().first.y()));

    return result;
}
