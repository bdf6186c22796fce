// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Whether anything has arrived from the peer since its connect request
    // while its handshake is unfinished: a client on a lossy link, which
    // ENet's own resends will get through or time out.
    bool isAnswering(const ENetPeer *peer) const;
    // Whether the client of a connection that has just come to stand is
    // resending its first message after ENet's doubling waits: the message
    // came before the connection stood, which ENet refuses, or the handshake
    // itself took one of ENet's resends, so the client's waits have grown.
    bool isResending(const ENetPeer *peer) const;

private:
    static bool isNewConnect(const ENetHost &host, enet_uint32 *connectID);
    static bool isHalfOpen(const ENetPeer &peer);
    static bool sameSource(const ENetAddress &a, const ENetAddress &b);
    // Numbers the unfinished handshakes in the order they were first seen.
    void noteHalfOpen(ENetHost *host);
    // The datagram came from an unfinished handshake's client.
    void noteAnswer(const ENetHost &host);
    // Whether the datagram carries a reliable message on the game's channel.
    static bool carriesMessage(const ENetHost &host);
    ENetPeer *oldestHalfOpen(ENetHost *host) const;

    size_t pool = 0;
    PlacedTest placed;
    ENetHost *guarded = nullptr;
    struct Arrival {
        enet_uint32 connectID;
        quint64 order;
        bool answering;
        bool sentEarly;
        // When the handshake was first seen, on ENet's clock.
        enet_uint32 seenAt;
    };
    QHash<const ENetPeer *, Arrival> halfOpen;
    quint64 arrivals = 0;
    // A request was let through since the last look at the peers: ENet
    // has given it a slot that is not noted yet.
    bool unnoted = false;
};

#endif // CONNECTGATE_H
