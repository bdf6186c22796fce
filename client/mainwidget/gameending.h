// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEENDING_H
#define GAMEENDING_H

#include <QString>

#include <enet/enet.h>

// How a connection to a game server ended, judged from the data word of
// the server's disconnect and the silence before it.
enum class GameEnding {
    // The server ended the game: the scores are final.
    Verdict,
    ConnectionLost,
    ServerShutdown,
    // The player left.
    Left,
};

// Servers that predate the disconnect codes send 0 when their game ends,
// and ENet reports a time-out with 0 as well. They differ in what came
// before: a running server sends an update every tick up to its
// disconnect, while ENet gives up on a peer only after seconds of silence.
GameEnding judgeEnding(enet_uint32 disconnectData, qint64 msSinceLastMessage);

// What the player reads when the connection ended without a verdict.
QString endingText(GameEnding ending);

#endif // GAMEENDING_H
