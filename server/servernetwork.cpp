#include "server.h"

#include "console.h"
#include "model/actor.h"
#include "net/mapcodec.h"
#include "net/transport.h"

#include <QCoreApplication>

namespace {

constexpr int WaitTimeout = 3000;
constexpr int AddressBufferSize = 1024;

QString peerAddress(const ENetAddress &address)
{
    char text[AddressBufferSize] = {};
    enet_address_get_host_ip(&address, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(text)).arg(address.port);
}

} // namespace

bool Server::waitForClients()
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    // ENet binds IPv4 only: an address it cannot resolve must fail here
    // rather than fall back to every address.
    const bool addressUsable = bindAddress == QHostAddress(QHostAddress::AnyIPv4)
        || enet_address_set_host(&address, bindAddress.toString().toLocal8Bit().constData()) == 0;
    const size_t humanSeats = maxPlayers - numBots;
    if (addressUsable)
        host = enet_host_create(&address, humanSeats, 1, 0, 0);
    if (!host) {
        qCritical("An error occurred while trying to create an ENet server host");
        return false;
    }

    printLine(QStringLiteral("[Server] Listening on: %1").arg(peerAddress(host->address)));

    for (unsigned seat = maxPlayers - numBots; seat < maxPlayers; ++seat) {
        botColors << playerColors[seat];
        actorMovements[playerColors[seat]] = Direction::None;
    }

    printLine(QStringLiteral("[Server] Waiting for clients"));

    ProtoBuf::Init init;
    init.set_maxplayers(maxPlayers);
    int connects = 0;
    while (static_cast<unsigned>(clients.size()) < maxPlayers - numBots) {
        ENetEvent event;
        if (enet_host_service(host, &event, WaitTimeout) <= 0)
            continue;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const Color color = playerColors[connects++];
            clients[event.peer] = color;
            init.set_color(colorBits(color));
            sendMessage(init, event.peer, host);
            printLine(QStringLiteral("[Connect] New Player: color=%1, address=%2")
                          .arg(colorToString(color), peerAddress(event.peer->address)));
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        case ENET_EVENT_TYPE_DISCONNECT:
            processClientUpdate(&event);
            break;
        default:
            break;
        }
    }
    return true;
}

void Server::readClientUpdates()
{
    ENetEvent event;
    while (enet_host_service(host, &event, 1) > 0)
        processClientUpdate(&event);
}

void Server::processClientUpdate(ENetEvent *event)
{
    switch (event->type) {
    case ENET_EVENT_TYPE_DISCONNECT: {
        // A peer without a seat (one that connected too late, or whose seat
        // was already given up) has no figure to hand to a bot.
        const auto seat = clients.constFind(event->peer);
        if (seat == clients.constEnd())
            return;
        const Color color = seat.value();
        clients.remove(event->peer);
        turnIntoBot(color);
        break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        const SharedBytes payload = packetPayload(event->packet);
        enet_packet_destroy(event->packet);
        const auto seat = clients.constFind(event->peer);
        if (seat == clients.constEnd())
            return;
        // Parsed in two steps so that a message lacking its field is only
        // reported by our own warning.
        ProtoBuf::ClientUpdate update;
        if (!update.ParsePartialFromArray(payload->constData(), payload->size()) || !update.IsInitialized()) {
            qWarning("Invalid packet from client color= %u", colorBits(seat.value()));
            return;
        }
        actorMovements[seat.value()] = bitsToDirection(update.new_direction(), Direction::None);
        break;
    }
    default:
        break;
    }
}

void Server::sendUpdate(Map map, bool firstPacket)
{
    updatePacket.Clear();
    writeMapToUpdate(map, updatePacket);
    for (unsigned seat = 0; seat < maxPlayers; ++seat) {
        const Actor *figure = actors.value(playerColors[seat]);
        updatePacket.add_round_points(figure ? static_cast<quint32>(figure->roundPoints()) : 0);
        updatePacket.add_game_points(figure ? static_cast<quint32>(figure->gamePoints()) : 0);
    }
    if (firstPacket) {
        for (Color color : eatingOrder())
            updatePacket.add_eating_order(colorBits(color));
    }

    const SharedBytes bytes = serializeMessage(updatePacket);
    for (auto seat = clients.begin(); seat != clients.end();) {
        if (sendPacket(*bytes, seat.key(), host)) {
            ++seat;
            continue;
        }
        const Color color = seat.value();
        qWarning("[Connect] Error while sending data to client %u -> Disconnecting...", colorBits(color));
        seat = clients.erase(seat);
        turnIntoBot(color);
    }

    if (maxPlayers == numBots) {
        printLine(QStringLiteral("[Connect] No more real players left. Exiting..."));
        QCoreApplication::quit();
    }
}

void Server::turnIntoBot(Color color)
{
    printLine(QStringLiteral("[Connect] Actor color=%1 is now a bot").arg(colorToString(color)));
    botColors << color;
    ++numBots;
}

void Server::closeConnections()
{
    if (!host)
        return;
    for (ENetPeer *peer : clients.keys())
        enet_peer_disconnect(peer, 0);
    ENetEvent event;
    while (!clients.isEmpty() && enet_host_service(host, &event, WaitTimeout) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            clients.remove(event.peer);
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    enet_host_destroy(host);
    host = nullptr;
}
