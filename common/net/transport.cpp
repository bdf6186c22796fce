#include "net/transport.h"

#include <google/protobuf/message_lite.h>

SharedBytes serializeMessage(const google::protobuf::MessageLite &message)
{
    const int size = static_cast<int>(message.ByteSizeLong());
    SharedBytes bytes = SharedBytes::create(size, Qt::Uninitialized);
    message.SerializeWithCachedSizesToArray(reinterpret_cast<quint8 *>(bytes->data()));
    return bytes;
}

bool sendPacket(const QByteArray &bytes, ENetPeer *peer, ENetHost *host)
{
    ENetPacket *packet = enet_packet_create(bytes.constData(), static_cast<size_t>(bytes.size()),
                                            ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return false;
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
    return SharedBytes::create(reinterpret_cast<const char *>(packet->data),
                               static_cast<int>(packet->dataLength));
}
