// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEADLESSGAME_H
#define HEADLESSGAME_H

#include "server.h"

// A game without network or timers: its owner runs the ticks and stands in
// for the sounds that end a round's pauses, and a subclass's
// readClientUpdates() for the players. The verifier replays a recording on
// one; the benchmarks and the tests play on one.
class HeadlessGame : public Server
{
public:
    // As many ticks as the opening and the closing sounds of a round last.
    static constexpr int OpeningTicks = 18;
    static constexpr int ClosingTicks = 7;

    // Set up as a recording's header will say (restore()).
    HeadlessGame();
    // Four seats with coloured blocks: the seats from firstBotSeat on are
    // bots from the start.
    HeadlessGame(quint64 gameSeed, unsigned rounds, unsigned firstBotSeat);

    // Every round: its opening pause, its play to the end, its closing pause.
    void play();
};

#endif // HEADLESSGAME_H
