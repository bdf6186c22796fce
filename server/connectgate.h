#ifndef CONNECTGATE_H
#define CONNECTGATE_H

#include <QHash>

#include <enet/enet.h>

#include <functional>

// Screens the connect requests a host receives before ENet gives one a peer
// slot, so that handshakes that are never finished cannot keep players out.
// The slots are counted in two kinds: those of placed connections (seated
// players and spectators, which their own limits bound) and a pool for every
// other connection (handshakes under way, clients yet to send their first
// message, refused clients on their way out). A source address has at most
// one handshake under way: a new connect from it replaces the unfinished one.
// When the pool is full, the oldest unfinished handshake gives up its slot to
// the new request; with none to give up, the request is dropped.
class ConnectGate
{
public:
    using PlacedTest = std::function<bool(const ENetPeer *)>;

    ConnectGate() = default;
    ~ConnectGate();
    ConnectGate(const ConnectGate &) = delete;
    ConnectGate &operator=(const ConnectGate &) = delete;

    // Screens every datagram host receives from now on (see admits()), with
    // a pool of poolSlots; isPlaced tells the placed connections.
    void guard(ENetHost *host, size_t poolSlots, PlacedTest isPlaced);
    // The gate that guards host, if any.
    static ConnectGate *of(const ENetHost *host);

    // Whether the datagram host has just received may go on to ENet. Only a
    // new connect request is ever held back; making room for it may reset
    // an unfinished handshake.
    bool admits(ENetHost *host);

private:
    static bool isNewConnect(const ENetHost &host, enet_uint32 *connectID);
    static bool isHalfOpen(const ENetPeer &peer);
    static bool sameSource(const ENetAddress &a, const ENetAddress &b);
    // Numbers the unfinished handshakes in the order they were first seen.
    void noteHalfOpen(ENetHost *host);
    ENetPeer *oldestHalfOpen(ENetHost *host) const;

    size_t pool = 0;
    PlacedTest placed;
    ENetHost *guarded = nullptr;
    struct Arrival {
        enet_uint32 connectID;
        quint64 order;
    };
    QHash<const ENetPeer *, Arrival> halfOpen;
    quint64 arrivals = 0;
};

#endif // CONNECTGATE_H
