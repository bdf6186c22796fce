// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTSERVER_H
#define TESTSERVER_H

#include "server.h"

#include <QStringList>

class GameEntity;

// The direction of an arrow in a test table: '<' '>' '^' 'v'; None otherwise.
Direction directionOf(QChar arrow);

// Opens the server's game logic to the tests and lays out small scenes.
class TestServer : public Server
{
public:
    using Server::actorMovements;
    using Server::addRandomPoint;
    using Server::beginGame;
    using Server::blockCountdowns;
    using Server::blocks;
    using Server::botCalculate;
    using Server::calculateUpdates;
    using Server::coloredBlocks;
    using Server::colorizeBlocks;
    using Server::currentRound;
    using Server::finishRoundPending;
    using Server::gameRandom;
    using Server::moveBots;
    using Server::numBots;
    using Server::processClientUpdate;
    using Server::running;
    using Server::seatTable;
    using Server::seed;
    using Server::sendUpdate;
    using Server::session;
    using Server::settings;
    using Server::startGame;
    using Server::startRound;
    using Server::stopGame;
    using Server::tick;
    using Server::ticksRun;
    using Server::tickTimer;
    using Server::updatePacket;

    TestServer();

    // Builds the scene from text rows placed with their first character at
    // origin: '#' wall, '.' point, '*' bonus point, 'R' 'B' 'G' 'Y' blocks of
    // that colour, 'r' 'b' 'g' 'y' figures; anything else is an empty cell.
    // order is the eating order without its closing repeat.
    void load(const QStringList &rows, const QList<Color> &order, const QPoint &origin = QPoint());

    Actor *figure(Color color) const;
    GameEntity *itemAt(const QPoint &cell) const;
    QPoint cellOf(Color color) const;

    // One step of play as a tick makes it: resolve the moves, then let the
    // scene apply them. Returns the grid that would be broadcast.
    Map step();
};

#endif // TESTSERVER_H
