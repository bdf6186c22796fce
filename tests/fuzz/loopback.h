// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOOPBACK_H
#define LOOPBACK_H

#include <functional>

#include <enet/enet.h>

// The network of the ENet hosts of one process, held in memory: every
// socket ENet opens is a queue of datagrams with an address on 127.0.0.1,
// and no datagram ever reaches the system. Whenever a host waits for the
// network, the turn function first lets the other hosts run; then the wait
// returns at once with whatever has arrived, and if nothing has, the
// virtual clock (virtualclock.h) moves on by the whole wait, as if it had
// passed in silence. So a script of network events runs the same way every
// time, at full speed, without a system call.
namespace Loopback {

// Called with the socket of the host that waits; it may service the other
// hosts (a wait inside the turn does not start another turn).
void setTurn(const std::function<void(ENetSocket waiting)> &turn);

// Forgets every socket and sets the virtual clock back, for a new run in
// which the same ports come out in the same order. No host may be left.
void reset();

// A host bound to 127.0.0.1 on a port of its own.
ENetHost *createHost(size_t peerCount);

// The address a host created by createHost listens on.
ENetAddress addressOf(const ENetHost *host);

} // namespace Loopback

#endif // LOOPBACK_H
