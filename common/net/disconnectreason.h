// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISCONNECTREASON_H
#define DISCONNECTREASON_H

#include <enet/enet.h>

// The data word of an ENet disconnect, telling the other side why the
// connection ends. Peers that predate these codes send and read 0, so 0
// must keep meaning "no reason given".
enum class DisconnectReason : enet_uint32 {
    Unspecified = 0,
    // The server played its last round: the scores are final.
    GameOver = 1,
    // The server was told to stop before the game ended.
    ServerShutdown = 2,
    // No seat and no spectator place was left for this connection.
    NoSeatLeft = 3,
    // The peer sent more messages, or more garbage, than a player can.
    TooManyMessages = 4,
};

inline enet_uint32 disconnectData(DisconnectReason reason)
{
    return static_cast<enet_uint32>(reason);
}

#endif // DISCONNECTREASON_H
