#include "protocolclient.h"

#include "net/transport.h"

#include <QElapsedTimer>

ProtocolClient::ProtocolClient()
{
    host = enet_host_create(nullptr, 1, 1, 0, 0);
}

ProtocolClient::~ProtocolClient()
{
    if (peer)
        enet_peer_reset(peer);
    if (host)
        enet_host_destroy(host);
}

bool ProtocolClient::connectTo(quint16 port, int timeout)
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, 1, 0);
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
