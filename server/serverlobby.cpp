// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"
#include "net/transport.h"
#include "server.h"

#include <QFile>

#include <cstdio>

#include <enet/enet.h>

namespace {

// A secret longer than this is cut: the client sends 32 characters.
constexpr qint64 MaxSecretLength = 256;

// Compares in a time that tells nothing about where two secrets differ.
bool sameSecret(const QByteArray &known, const std::string &shown)
{
    if (known.isEmpty() || static_cast<size_t>(known.size()) != shown.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < known.size(); ++i)
        difference |= static_cast<unsigned char>(known.at(i) ^ shown[static_cast<size_t>(i)]);
    return difference == 0;
}

QString addressOf(const ENetPeer *peer)
{
    char text[64] = {};
    enet_address_get_host_ip(&peer->address, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(text)).arg(peer->address.port);
}

} // namespace

void Server::readStarterSecret()
{
    if (!settings.starterSecretOnStdin)
        return;
    // Read once at the start and never written anywhere.
    QFile input;
    if (input.open(stdin, QIODevice::ReadOnly))
        starterSecret = input.readLine(MaxSecretLength).trimmed();
}

void Server::watchLobby(ENetPeer *peer)
{
    if (!seatsOpen || !seatTable.isPlaced(peer))
        return;
    lobbyWatchers.insert(peer);
    sendMessage(lobbyUpdate(), peer, session.host());
}

ProtoBuf::MapUpdate Server::lobbyUpdate() const
{
    ProtoBuf::MapUpdate update;
    const QList<Color> seated = seatTable.players().values();
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
        const Color color = playerColors[seat];
        ProtoBuf::LobbySeat state = ProtoBuf::LOBBY_SEAT_FREE;
        if (seated.contains(color))
            state = ProtoBuf::LOBBY_SEAT_PLAYER;
        else if (seatTable.bots().contains(color))
            state = ProtoBuf::LOBBY_SEAT_BOT;
        update.add_seat_states(state);
    }
    for (const QString &name : seatTable.names().names())
        update.add_names(name.toStdString());
    update.set_bot_level(botLevelName(settings.botLevel).toStdString());
    return update;
}

void Server::publishLobby()
{
    if (lobbyWatchers.isEmpty())
        return;
    const QByteArray bytes = *serializeMessage(lobbyUpdate());
    if (bytes == lastLobbyBytes)
        return;
    lastLobbyBytes = bytes;
    for (ENetPeer *peer : seatTable.players().keys() + seatTable.spectators()) {
        if (lobbyWatchers.contains(peer))
            sendPacket(bytes, peer, session.host());
    }
}

bool Server::takeLobbyRequest(ENetPeer *peer, const ProtoBuf::ClientUpdate &update)
{
    if (!update.has_lobby())
        return false;
    if (!sameSecret(starterSecret, update.starter_secret())) {
        if (!lobbyRefused.contains(peer)) {
            lobbyRefused.insert(peer);
            printLine(QStringLiteral("[Lobby] Refused: the client did not start the server, address=%1")
                          .arg(addressOf(peer)));
        }
        return true;
    }
    // Once the game runs there is nothing left to ask.
    if (!seatsOpen)
        return true;
    BotLevel level;
    if (update.lobby().has_bot_level() && botLevelFromName(QString::fromStdString(update.lobby().bot_level()), &level)
        && level != settings.botLevel) {
        settings.botLevel = level;
        printLine(QStringLiteral("[Lobby] Bot level: %1").arg(botLevelName(level)));
    }
    if (update.lobby().start_now())
        startNow();
    publishLobby();
    return true;
}

void Server::startNow()
{
    for (Color color : seatTable.fillWithBots(settings.maxPlayers))
        actorMovements[color] = Direction::None;
    printLine(QStringLiteral("[Lobby] Starting now: bots play the free seats"));
}
