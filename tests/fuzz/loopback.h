#ifndef LOOPBACK_H
#define LOOPBACK_H

#include <functional>

#include <enet/enet.h>

// ENet hosts of one process talking over loopback without ever blocking.
// Whenever a host waits for the network, the turn function first lets the
// other hosts run; then the wait returns at once with whatever has arrived.
// On loopback a datagram is queued for its receiver before sendto returns,
// so a wait cannot miss anything the other side has sent, and a script of
// network events runs the same way every time, at full speed.
namespace Loopback {

// Called with the socket of the host that waits; it may service the other
// hosts (a wait inside the turn does not start another turn).
void setTurn(const std::function<void(ENetSocket waiting)> &turn);

// A host bound to 127.0.0.1 on a port the system chooses.
ENetHost *createHost(size_t peerCount);

// The address a host created by createHost listens on.
ENetAddress addressOf(const ENetHost *host);

} // namespace Loopback

#endif // LOOPBACK_H
