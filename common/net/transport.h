// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_TRANSPORT_H
#define CHOMPO_NET_TRANSPORT_H

#include <QByteArray>
#include <QSharedPointer>

#include <enet/enet.h>

namespace google {
namespace protobuf {
class MessageLite;
}
}

// Encoded message bytes, shared so that one encoding can go to many peers.
using SharedBytes = QSharedPointer<QByteArray>;

// The message's wire encoding. Required fields are not checked: senders set them all.
SharedBytes serializeMessage(const google::protobuf::MessageLite &message);

// Sends the bytes as one reliable packet on channel 0 and flushes the host.
// Returns false, without flushing, when ENet refuses the packet.
bool sendPacket(const QByteArray &bytes, ENetPeer *peer, ENetHost *host);

// serializeMessage followed by sendPacket.
bool sendMessage(const google::protobuf::MessageLite &message, ENetPeer *peer, ENetHost *host);

// A copy of the packet's data; the caller still destroys the packet.
SharedBytes packetPayload(const ENetPacket *packet);

#endif
