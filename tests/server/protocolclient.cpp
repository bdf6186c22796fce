// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocolclient.h"

#include "net/handshake.h"
#include "net/transport.h"

#include <QElapsedTimer>
#include <QHash>

#include <cstddef>

namespace {

// The client a host belongs to, for ENet's callback that only names the host.
QHash<ENetHost *, ProtocolClient *> &clientsByHost()
{
    static QHash<ENetHost *, ProtocolClient *> clients;
    return clients;
}

} // namespace

ProtocolClient::ProtocolClient()
{
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host) {
        clientsByHost().insert(host, this);
        host->intercept = &ProtocolClient::inspectDatagram;
    }
}

ProtocolClient::~ProtocolClient()
{
    if (peer)
        enet_peer_reset(peer);
    if (host) {
        clientsByHost().remove(host);
        enet_host_destroy(host);
    }
}

int ProtocolClient::inspectDatagram(ENetHost *host, ENetEvent *)
{
    if (ProtocolClient *client = clientsByHost().value(host))
        client->recordDatagram(host->receivedData, host->receivedDataLength);
    // ENet goes on to handle the datagram as usual.
    return 0;
}

void ProtocolClient::recordDatagram(const enet_uint8 *data, size_t length)
{
    const size_t shortHeader = offsetof(ENetProtocolHeader, sentTime);
    if (length < shortHeader)
        return;
    const auto *header = reinterpret_cast<const ENetProtocolHeader *>(data);
    const enet_uint16 flags = ENET_NET_TO_HOST_16(header->peerID) & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return;
    size_t offset = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : shortHeader;
    while (offset + sizeof(ENetProtocolCommandHeader) <= length) {
        const auto *command = reinterpret_cast<const ENetProtocol *>(data + offset);
        const size_t size = enet_protocol_command_size(command->header.command);
        if (size == 0 || offset + size > length)
            return;
        offset += size;
        switch (command->header.command & ENET_PROTOCOL_COMMAND_MASK) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
            offset += ENET_NET_TO_HOST_16(command->sendReliable.dataLength);
            // Channel 0 carries the game; ENet's own pings use another.
            if (command->header.channelID == 0) {
                const quint16 sequence = ENET_NET_TO_HOST_16(command->header.reliableSequenceNumber);
                ++reliablePackets;
                reliableSequenceNumbers.insert(sequence);
            }
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
            offset += ENET_NET_TO_HOST_16(command->sendUnreliable.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            offset += ENET_NET_TO_HOST_16(command->sendUnsequenced.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            offset += ENET_NET_TO_HOST_16(command->sendFragment.dataLength);
            break;
        default:
            break;
        }
    }
}

int ProtocolClient::reliablePacketsSeen() const
{
    return reliablePackets;
}

int ProtocolClient::repeatedReliablePackets() const
{
    return reliablePackets - reliableSequenceNumbers.size();
}

bool ProtocolClient::connectTo(quint16 port, int timeout, enet_uint32 data)
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, 1, data);
    if (!peer)
        return false;
    ENetEvent event;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
            connected = true;
            return true;
        }
    }
    return false;
}

bool ProtocolClient::connectAndIntroduce(quint16 port, const std::string &token)
{
    if (!connectTo(port, 3000, ConnectData::SendsFirstMessage))
        return false;
    ProtoBuf::ClientUpdate hello;
    hello.set_new_direction(0);
    if (!token.empty())
        hello.set_rejoin_token(token);
    return sendMessage(hello, peer, host);
}

bool ProtocolClient::connectAndSay(quint16 port, const ProtoBuf::ClientUpdate &hello)
{
    return connectTo(port, 3000, ConnectData::SendsFirstMessage) && sendMessage(hello, peer, host);
}

bool ProtocolClient::send(const ProtoBuf::ClientUpdate &update)
{
    return connected && sendMessage(update, peer, host);
}

bool ProtocolClient::join(quint16 port, ProtoBuf::Init *init, const std::string &token)
{
    return connectAndIntroduce(port, token) && receiveInit(init);
}

bool ProtocolClient::receive(QByteArray *payload, int timeout)
{
    ENetEvent event;
    QElapsedTimer clock;
    clock.start();
    while (connected && clock.elapsed() <= timeout) {
        if (enet_host_service(host, &event, 5) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected = false;
            lastDisconnectData = event.data;
            peer = nullptr;
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            *payload = *packetPayload(event.packet);
            enet_packet_destroy(event.packet);
            return true;
        }
    }
    return false;
}

bool ProtocolClient::receiveInit(ProtoBuf::Init *init, int timeout)
{
    QByteArray payload;
    return receive(&payload, timeout) && init->ParseFromArray(payload.constData(), payload.size());
}

bool ProtocolClient::receiveUpdate(ProtoBuf::MapUpdate *update, int timeout)
{
    QByteArray payload;
    return receive(&payload, timeout) && update->ParseFromArray(payload.constData(), payload.size());
}

bool ProtocolClient::sendDirection(quint32 bits)
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(bits);
    return connected && sendMessage(update, peer, host);
}

bool ProtocolClient::sendName(const std::string &name)
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(0);
    update.set_name(name);
    return connected && sendMessage(update, peer, host);
}

bool ProtocolClient::sendBytes(const QByteArray &bytes)
{
    return connected && sendPacket(bytes, peer, host);
}

void ProtocolClient::abandon()
{
    if (peer)
        enet_peer_reset(peer);
    peer = nullptr;
    connected = false;
}

void ProtocolClient::disconnect()
{
    if (!connected)
        return;
    enet_peer_disconnect(peer, 0);
    ENetEvent event;
    while (enet_host_service(host, &event, 3000) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            peer = nullptr;
            break;
        }
    }
    if (peer)
        enet_peer_reset(peer);
    peer = nullptr;
    connected = false;
}

bool ProtocolClient::isConnected() const
{
    return connected;
}

enet_uint32 ProtocolClient::disconnectData() const
{
    return lastDisconnectData;
}
