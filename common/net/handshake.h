// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_HANDSHAKE_H
#define CHOMPO_NET_HANDSHAKE_H

#include <enet/enet.h>

// The data word of a client's ENet connect.
//
// Clients that know only the first protocol connect with 0, send nothing
// before their Init and expect it within 3000 ms: the server seats them as
// soon as they connect, exactly as it always did.
//
// A client that connects with SendsFirstMessage sends one ClientUpdate as
// soon as the connection stands (new_direction 0, and the rejoin_token of
// the seat it held when it comes back). The server seats nobody before that
// message has arrived, so it can give a returning player its seat back, and
// may seat such a client as a spectator, which an older client could not
// show. A server that predates this word seats the client at once and takes
// the message as a harmless "no direction".
namespace ConnectData {
constexpr enet_uint32 Plain = 0;
constexpr enet_uint32 SendsFirstMessage = 1;
// Added to SendsFirstMessage by a client that shows the blocks about to
// change colour: only its updates carry MapUpdate's block countdowns, so
// every other peer gets the bytes it always got. A server that predates the
// bit reads the word as SendsFirstMessage.
// Only a client that sets the bit is told the rounds of the game in Init.
constexpr enet_uint32 ReadsBlockCountdowns = 2;
// Added to SendsFirstMessage by a client that applies compact updates
// (MapUpdate.changes_only): only its updates of play and of a pause list
// the changed cells alone. A server that predates the bit reads the word as
// SendsFirstMessage and sends whole grids, which such a client applies too.
constexpr enet_uint32 ReadsCompactUpdates = 4;
}

#endif // CHOMPO_NET_HANDSHAKE_H
