// SPDX-License-Identifier: GPL-3.0-or-later
#include "connectgate.h"

#include <enet/time.h>

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// ENet resends an unacknowledged command first after half a second.
constexpr enet_uint32 FirstResendWait = 500;

QHash<const ENetHost *, ConnectGate *> &gates()
{
    static QHash<const ENetHost *, ConnectGate *> byHost;
    return byHost;
}

} // namespace

ConnectGate::~ConnectGate()
{
    if (guarded && gates().value(guarded) == this)
        gates().remove(guarded);
}

void ConnectGate::guard(ENetHost *host, size_t poolSlots, PlacedTest isPlaced)
{
    if (guarded && gates().value(guarded) == this)
        gates().remove(guarded);
    guarded = host;
    pool = poolSlots;
    placed = std::move(isPlaced);
    halfOpen.clear();
    gates().insert(host, this);
}

ConnectGate *ConnectGate::of(const ENetHost *host)
{
    return gates().value(host);
}

bool ConnectGate::admits(ENetHost *host)
{
    if (unnoted) {
        noteHalfOpen(host);
        unnoted = false;
    }
    enet_uint32 connectID = 0;
    if (!isNewConnect(*host, &connectID)) {
        noteAnswer(*host);
        return true;
    }
    noteHalfOpen(host);

    size_t unplaced = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer &peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED || !sameSource(peer.address, host->receivedAddress)) {
            if (peer.state != ENET_PEER_STATE_DISCONNECTED && !placed(&peer))
                ++unplaced;
            continue;
        }
        // ENet itself ignores a repeat of a request it already answers.
        if (peer.connectID == connectID) {
            noteAnswer(*host);
            return true;
        }
        if (isHalfOpen(peer)) {
            halfOpen.remove(&peer);
            enet_peer_reset(&peer);
        } else if (!placed(&peer)) {
            ++unplaced;
        }
    }
    if (unplaced >= pool) {
        ENetPeer *oldest = oldestHalfOpen(host);
        if (!oldest)
            return false;
        halfOpen.remove(oldest);
        enet_peer_reset(oldest);
    }
    unnoted = true;
    return true;
}

bool ConnectGate::isAnswering(const ENetPeer *peer) const
{
    const auto known = halfOpen.constFind(peer);
    return known != halfOpen.constEnd() && known->answering && known->connectID == peer->connectID && isHalfOpen(*peer);
}

bool ConnectGate::isResending(const ENetPeer *peer) const
{
    const auto known = halfOpen.constFind(peer);
    if (known == halfOpen.constEnd() || known->connectID != peer->connectID)
        return false;
    return known->sentEarly || ENET_TIME_DIFFERENCE(enet_time_get(), known->seenAt) >= FirstResendWait;
}

void ConnectGate::noteAnswer(const ENetHost &host)
{
    for (auto entry = halfOpen.begin(); entry != halfOpen.end(); ++entry) {
        const ENetPeer &peer = *entry.key();
        if (!sameSource(peer.address, host.receivedAddress) || peer.connectID != entry->connectID || !isHalfOpen(peer))
            continue;
        entry->answering = true;
        entry->sentEarly = entry->sentEarly || carriesMessage(host);
    }
}

bool ConnectGate::carriesMessage(const ENetHost &host)
{
    const size_t shortHeader = offsetof(ENetProtocolHeader, sentTime);
    if (host.receivedDataLength < shortHeader)
        return false;
    ENetProtocolHeader header;
    std::memcpy(&header, host.receivedData, shortHeader);
    const enet_uint16 flags = ENET_NET_TO_HOST_16(header.peerID) & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return false;
    size_t offset = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : shortHeader;
    while (offset + sizeof(ENetProtocolSendReliable) <= host.receivedDataLength) {
        ENetProtocolSendReliable command;
        std::memcpy(&command, host.receivedData + offset, sizeof command);
        const enet_uint8 kind = command.header.command & ENET_PROTOCOL_COMMAND_MASK;
        if (kind == ENET_PROTOCOL_COMMAND_SEND_RELIABLE && command.header.channelID == 0)
            return true;
        const size_t size = enet_protocol_command_size(command.header.command);
        if (size == 0)
            return false;
        offset += size;
        // Only the commands that carry data have more than their size.
        if (kind == ENET_PROTOCOL_COMMAND_SEND_RELIABLE || kind == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE
            || kind == ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED || kind == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT
            || kind == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT)
            return false;
    }
    return false;
}

bool ConnectGate::isNewConnect(const ENetHost &host, enet_uint32 *connectID)
{
    const size_t shortHeader = offsetof(ENetProtocolHeader, sentTime);
    if (host.receivedDataLength < shortHeader)
        return false;
    ENetProtocolHeader header;
    std::memcpy(&header, host.receivedData, shortHeader);
    const enet_uint16 peerID = ENET_NET_TO_HOST_16(header.peerID);
    // A connect is addressed to no peer yet; ENet drops a compressed one, as
    // the server has no decompressor.
    if ((peerID & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK))
            != ENET_PROTOCOL_MAXIMUM_PEER_ID
        || (peerID & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
        return false;
    const size_t headerSize = (peerID & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : shortHeader;
    if (host.receivedDataLength < headerSize + sizeof(ENetProtocolConnect))
        return false;
    ENetProtocolConnect connect;
    std::memcpy(&connect, host.receivedData + headerSize, sizeof connect);
    if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return false;
    *connectID = connect.connectID;
    return true;
}

bool ConnectGate::isHalfOpen(const ENetPeer &peer)
{
    return peer.state >= ENET_PEER_STATE_CONNECTING && peer.state <= ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

bool ConnectGate::sameSource(const ENetAddress &a, const ENetAddress &b)
{
    return a.host == b.host && a.port == b.port;
}

void ConnectGate::noteHalfOpen(ENetHost *host)
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        if (!isHalfOpen(peer)) {
            halfOpen.remove(&peer);
            continue;
        }
        const auto known = halfOpen.constFind(&peer);
        if (known == halfOpen.constEnd() || known->connectID != peer.connectID)
            halfOpen.insert(&peer, Arrival{peer.connectID, ++arrivals, false, false, enet_time_get()});
    }
}

ENetPeer *ConnectGate::oldestHalfOpen(ENetHost *host) const
{
    ENetPeer *oldest = nullptr;
    quint64 first = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        const auto known = halfOpen.constFind(peer);
        if (!isHalfOpen(*peer) || known == halfOpen.constEnd())
            continue;
        if (!oldest || known->order < first) {
            oldest = peer;
            first = known->order;
        }
    }
    return oldest;
}
