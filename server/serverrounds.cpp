// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "bots/botmaze.h"
#include "console.h"
#include "model/actor.h"
#include "model/gameentity.h"
#include "server.h"

#include <QCoreApplication>
#include <QTimer>

void Server::tick()
{
    // Called, not connected: a signal costs every tick its dispatch.
    noteTick();
    emit tickBegan(++ticksRun);
    if (finishRoundPending)
        stopGame(true);
    // The host is serviced in pauses too, so that nothing piles up unread
    // and every peer's packets are acknowledged in time; a rejoin or a
    // spectator need not wait for the round to begin either.
    readClientUpdates();
    watchConnections();
    if (!running) {
        sendPauseUpdate();
        return;
    }

    moveBots();
    // The words of this tick, not the scene's grid of items.
    Map words = calculateUpdates();
    updateMap(words);
    QPoint bonus;
    if (addRandomPoint(words, Cell::BonusPoint, &bonus))
        updateCell(words, static_cast<unsigned>(bonus.x()), static_cast<unsigned>(bonus.y()));
    if (settings.coloredBlocks)
        colorizeBlocks(words);
    sendUpdate(words, false);
}

void Server::startRound()
{
    printLine(QStringLiteral("[Game] New round starts..."));

    QList<Color> order = eatingOrder();
    order.removeLast();
    for (int i = 1; i < order.size(); ++i)
        order.swapItemsAt(i, gameRandom.index(i + 1));
    order << order.first();
    setEatingOrder(order);

    Map maze = roundMaze;
    // Before play, so that no tick waits while the bots learn the maze.
    if (settings.botLevel == BotLevel::Hard)
        BotMaze::learnWays(maze);
    placeActors(maze, settings.maxPlayers, playerColors, gameRandom);
    fillEmptyCells(maze, Cell::Point);
    blocks.clear();
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (maze[x][y] & Cell::Block)
                blocks << QPoint(x, y);
        }
    }
    renewMap(maze);
    sendUpdate(maze, true);

    actorMovements.clear();

    AudioPlayer *timer = AudioManager::instance()->audioPlayer();
    disconnect(timer, nullptr, this, nullptr);
    connect(timer, &AudioPlayer::finished, this, &Server::startGame);
    AudioManager::instance()->play(AudioManager::RoundStart);
    openingPause.start();
    startTicking();
}

void Server::stopGame()
{
    emit roundOver();
    stopGame(false);
}

void Server::stopGame(bool delay)
{
    for (Actor *figure : qAsConst(actors))
        figure->finishRound(false);
    finishRoundPending = false;
    running = false;

    if (delay) {
        AudioPlayer *timer = AudioManager::instance()->audioPlayer();
        disconnect(timer, nullptr, this, nullptr);
        connect(timer, &AudioPlayer::finished, this, QOverload<>::of(&Server::stopGame));
        AudioManager::instance()->play(AudioManager::Die);
        return;
    }

    printLine(QStringLiteral("[Game] Round finished..."));
    ++currentRound;
    if (settings.rounds == 0 || currentRound < settings.rounds) {
        startRound();
        return;
    }
    printLine(QStringLiteral("[Game] All round finished. Exiting..."));
    closingReason = DisconnectReason::GameOver;
    QCoreApplication::quit();
}

bool Server::addRandomPoint(Map &map, unsigned value, QPoint *placed)
{
    const int chance = 33 - 3 * static_cast<int>(settings.maxPlayers);
    if (static_cast<int>(gameRandom.fraction() * chance) != 0)
        return false;

    // The free cells in column order, counted and then walked to the one
    // drawn, without a list of them.
    bool figureAt[MapWidth][MapHeight] = {};
    for (const Actor *figure : qAsConst(actors)) {
        const QPoint cell = actorCell(figure);
        figureAt[cell.x()][cell.y()] = true;
    }
    const auto isFree = [this, &figureAt](int x, int y) { return !grid[x][y] && !figureAt[x][y]; };
    int candidates = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            candidates += isFree(x, y);
    }
    if (candidates == 0)
        return false;

    int left = gameRandom.index(candidates);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (!isFree(x, y) || left-- > 0)
                continue;
            map[x][y] = value;
            *placed = QPoint(x, y);
            return true;
        }
    }
    return false;
}

void Server::colorizeBlocks(Map &map)
{
    for (auto entry = coloredBlocks.begin(); entry != coloredBlocks.end();) {
        if (entry.value() > 0) {
            --entry.value();
            ++entry;
            continue;
        }
        const QPoint cell = entry.key();
        bool occupied = false;
        for (const Actor *figure : qAsConst(actors))
            occupied = occupied || actorCell(figure) == cell;
        if (occupied) {
            ++entry;
            continue;
        }
        map[cell.x()][cell.y()] |= Cell::Block;
        updateCell(map, static_cast<unsigned>(cell.x()), static_cast<unsigned>(cell.y()));
        blocks << cell;
        entry = coloredBlocks.erase(entry);
    }

    // Announced colourings come due after the expiries, so that each
    // counts its first tick in the next one, as one drawn now would.
    for (auto coming = comingColorings.begin(); coming != comingColorings.end();) {
        if (--coming->ticksLeft > 0) {
            ++coming;
            continue;
        }
        colorBlock(map, coming->cell, coming->color, coming->duration);
        coming = comingColorings.erase(coming);
    }

    if (gameRandom.index(5) != 0)
        return;
    // Every plain block already coloured: nothing left to pick.
    if (blocks.isEmpty())
        return;
    // The same draws in the same order whether the colouring is announced
    // or not: an announced game differs only in when its blocks take colour.
    const QPoint cell = blocks.takeAt(gameRandom.index(blocks.size()));
    const auto duration = static_cast<unsigned>(gameRandom.index(51) + 50);
    const Color color = playerColors[gameRandom.index(static_cast<int>(settings.maxPlayers))];
    if (settings.blockWarningTicks == 0)
        colorBlock(map, cell, color, duration);
    else
        comingColorings << ComingColoring{cell, color, duration, settings.blockWarningTicks};
}

void Server::colorBlock(Map &map, const QPoint &cell, Color color, unsigned duration)
{
    coloredBlocks[cell] = duration;
    map[cell.x()][cell.y()] |= colorBits(color) | Cell::Block;
    updateCell(map, static_cast<unsigned>(cell.x()), static_cast<unsigned>(cell.y()));
}

ProtoBuf::MapUpdate Server::blockCountdowns() const
{
    ProtoBuf::MapUpdate countdowns;
    for (const ComingColoring &coming : comingColorings) {
        ProtoBuf::BlockCountdown *countdown = countdowns.add_coming_colors();
        countdown->set_cell(static_cast<quint32>(coming.cell.x() * MapHeight + coming.cell.y()));
        countdown->set_ticks(coming.ticksLeft);
        countdown->set_color(colorBits(coming.color));
    }
    for (auto entry = coloredBlocks.cbegin(); entry != coloredBlocks.cend(); ++entry) {
        // A count of n: n more ticks count down, the one after turns the
        // block plain, unless a figure stands in it.
        const unsigned ticks = entry.value() + 1;
        if (ticks > FadingTicks)
            continue;
        const QPoint cell = entry.key();
        const GameEntity *block = grid[cell.x()][cell.y()];
        // A colour from the round before ends on a block the new maze
        // already shows plain.
        if (!block || block->color() == Color::None)
            continue;
        ProtoBuf::BlockCountdown *countdown = countdowns.add_fading_colors();
        countdown->set_cell(static_cast<quint32>(cell.x() * MapHeight + cell.y()));
        countdown->set_ticks(ticks);
        countdown->set_color(colorBits(block->color()));
    }
    return countdowns;
}
