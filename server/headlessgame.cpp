// SPDX-License-Identifier: GPL-3.0-or-later
#include "headlessgame.h"

#include <QTimer>

HeadlessGame::HeadlessGame()
{
    // Started and stopped by the rounds; never run.
    tickTimer = new QTimer(this);
}

HeadlessGame::HeadlessGame(quint64 gameSeed, unsigned rounds, unsigned firstBotSeat)
    : HeadlessGame()
{
    seed = gameSeed;
    settings.maxPlayers = 4;
    settings.rounds = rounds;
    settings.coloredBlocks = true;
    setSeatOrder();
    seatTable.open(settings.maxPlayers, settings.maxPlayers - firstBotSeat);
}

void HeadlessGame::play()
{
    beginGame();
    while (currentRound < settings.rounds) {
        for (int i = 0; i < OpeningTicks; ++i)
            tick();
        startGame();
        while (running)
            tick();
        for (int i = 0; i < ClosingTicks; ++i)
            tick();
        stopGame();
    }
}
