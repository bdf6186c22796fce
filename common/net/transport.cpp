// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/transport.h"

#include <google/protobuf/message_lite.h>

#include <algorithm>

namespace {

// ENet sends a reliable packet again when no acknowledgement came within the
// round trip time plus four times its variance, both about 1 ms on a quiet
// link: a process that is not scheduled for 5 ms would send its last packets
// again although their acknowledgements wait in its socket. With this floor
// under the variance a lost packet still goes out again within about 100 ms.
constexpr enet_uint32 MinimumRoundTripVariance = 25;

} // namespace

SharedBytes serializeMessage(const google::protobuf::MessageLite &message)
{
    const int size = static_cast<int>(message.ByteSizeLong());
    SharedBytes bytes = SharedBytes::create(size, Qt::Uninitialized);
    message.SerializeWithCachedSizesToArray(reinterpret_cast<quint8 *>(bytes->data()));
    return bytes;
}

bool sendPacket(const QByteArray &bytes, ENetPeer *peer, ENetHost *host)
{
    ENetPacket *packet
        = enet_packet_create(bytes.constData(), static_cast<size_t>(bytes.size()), ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return false;
    // The resend time of a packet is fixed when it is first sent.
    peer->roundTripTimeVariance = std::max(peer->roundTripTimeVariance, MinimumRoundTripVariance);
    if (enet_peer_send(peer, 0, packet) < 0) {
        // ENet keeps no reference to a refused packet, so it is still ours to free.
        if (packet->referenceCount == 0)
            enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(host);
    return true;
}

bool sendMessage(const google::protobuf::MessageLite &message, ENetPeer *peer, ENetHost *host)
{
    return sendPacket(*serializeMessage(message), peer, host);
}

SharedBytes packetPayload(const ENetPacket *packet)
{
    return SharedBytes::create(reinterpret_cast<const char *>(packet->data), static_cast<int>(packet->dataLength));
}
