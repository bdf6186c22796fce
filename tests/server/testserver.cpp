// SPDX-License-Identifier: GPL-3.0-or-later
#include "testserver.h"

#include "model/actor.h"
#include "model/gameentity.h"

Direction directionOf(QChar arrow)
{
    switch (arrow.toLatin1()) {
    case '<':
        return Direction::Left;
    case '>':
        return Direction::Right;
    case '^':
        return Direction::Up;
    case 'v':
        return Direction::Down;
    default:
        return Direction::None;
    }
}

TestServer::TestServer()
{
    // Every test plays the same game.
    gameRandom.seed(7);
}

void TestServer::load(const QStringList &rows, const QList<Color> &order, const QPoint &origin)
{
    QList<Color> cycle = order;
    cycle << order.first();
    setEatingOrder(cycle);

    Map map;
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column) {
            quint32 word = 0;
            switch (rows.at(row).at(column).toLatin1()) {
            case '#':
                word = Cell::Block;
                break;
            case '.':
                word = Cell::Point;
                break;
            case '*':
                word = Cell::BonusPoint;
                break;
            case 'R':
                word = Cell::Block | colorBits(Color::Red);
                break;
            case 'B':
                word = Cell::Block | colorBits(Color::Blue);
                break;
            case 'G':
                word = Cell::Block | colorBits(Color::Green);
                break;
            case 'Y':
                word = Cell::Block | colorBits(Color::Yellow);
                break;
            case 'r':
                word = Cell::Actor | colorBits(Color::Red);
                break;
            case 'b':
                word = Cell::Actor | colorBits(Color::Blue);
                break;
            case 'g':
                word = Cell::Actor | colorBits(Color::Green);
                break;
            case 'y':
                word = Cell::Actor | colorBits(Color::Yellow);
                break;
            default:
                break;
            }
            map[origin.x() + column][origin.y() + row] = word;
        }
    }
    updateMap(map);
}

Actor *TestServer::figure(Color color) const
{
    return actors.value(color);
}

GameEntity *TestServer::itemAt(const QPoint &cell) const
{
    return grid[cell.x()][cell.y()];
}

QPoint TestServer::cellOf(Color color) const
{
    return actorCell(figure(color));
}

Map TestServer::step()
{
    const Map map = calculateUpdates();
    updateMap(map);
    return map;
}
