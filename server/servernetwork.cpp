#include "console.h"
#include "discoveryresponder.h"
#include "model/actor.h"
#include "net/handshake.h"
#include "net/mapcodec.h"
#include "net/transport.h"
#include "server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <enet/time.h>

namespace {

constexpr int WaitTimeout = 3000;
// While waiting for its players the server looks at its own events this often.
constexpr int WaitSlice = 100;
constexpr int AddressBufferSize = 1024;
// Each tick hands at most this many events to the game and spends at most
// this long on them (a tenth of a tick); what is left waits for the next
// tick. Only the first wait blocks, for at most 1 ms, so however fast a peer
// sends, the tick keeps its pace, and the socket is read in every tick.
constexpr int MaxEventsPerTick = 4096;
constexpr qint64 MaxServiceTime = 25 * 1000 * 1000;
// A seated peer from which nothing at all has arrived for this long (it
// acknowledges the update of every tick, and ENet pings every 500 ms) is
// taken for gone, and its figure goes to a bot.
constexpr enet_uint32 SeatTimeout = 3000;
// ENet's own time-out of a seated peer, which only ends a connection whose
// packets keep getting lost although the peer answers: ENet resends after
// doubling waits and looks at the time-out only then, so a few seconds would
// cut off a player on a lossy link after three losses of one packet in a
// row, and still take up to twice as long to notice a dead one.
constexpr enet_uint32 LossyLinkTimeout = 30000;

// When anything last arrived from each peer, on ENet's clock.
QHash<const ENetPeer *, enet_uint32> &lastHeard()
{
    static QHash<const ENetPeer *, enet_uint32> times;
    return times;
}

// Sees every datagram before ENet handles it.
int ENET_CALLBACK noteArrival(ENetHost *host, ENetEvent *)
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == host->receivedAddress.host
            && peer.address.port == host->receivedAddress.port)
            lastHeard().insert(&peer, enet_time_get());
    }
    return 0;
}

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
    // Every human seat may have a rejoin under way while its old connection
    // still lingers, and one spare slot at least lets the server tell a
    // client it refuses why.
    const size_t peerSlots = humanSeats + maxSpectators + humanSeats;
    if (addressUsable)
        host = enet_host_create(&address, peerSlots, 1, 0, 0);
    if (!host) {
        qCritical("An error occurred while trying to create an ENet server host");
        return false;
    }

    host->intercept = noteArrival;
    printLine(QStringLiteral("[Server] Listening on: %1").arg(peerAddress(host->address)));

    seatNames.reset(static_cast<int>(maxPlayers));
    for (unsigned seat = maxPlayers - numBots; seat < maxPlayers; ++seat) {
        botColors << playerColors[seat];
        actorMovements[playerColors[seat]] = Direction::None;
        seatNames.setBot(static_cast<int>(seat));
    }

    openDiscovery();
    printLine(QStringLiteral("[Server] Waiting for clients"));

    seatsOpen = true;
    while (!shuttingDown && static_cast<unsigned>(clients.size()) < maxPlayers - numBots) {
        ENetEvent event;
        if (enet_host_service(host, &event, WaitSlice) > 0)
            processClientUpdate(&event);
        dropSilentClients();
        watchConnections();
        // A termination signal arrives through the event loop.
        QCoreApplication::processEvents();
    }
    seatsOpen = false;
    return true;
}

void Server::openDiscovery()
{
    if (!discoveryEnabled)
        return;
    discovery = new DiscoveryResponder([this] { return discoveryAnswer(); }, this);
    // The game goes on without being listed.
    if (!discovery->open(bindAddress, static_cast<quint16>(discoveryPort))) {
        qWarning("[Server] Discovery port %u not available (%s): the game is not listed", discoveryPort,
                 qPrintable(discovery->errorString()));
        delete discovery;
        discovery = nullptr;
        return;
    }
    printLine(QStringLiteral("[Server] Discovery on: %1:%2").arg(bindAddress.toString()).arg(discoveryPort));
}

ProtoBuf::DiscoveryAnswer Server::discoveryAnswer() const
{
    ProtoBuf::DiscoveryAnswer answer;
    answer.set_game_port(port);
    answer.set_seats(maxPlayers);
    answer.set_humans(static_cast<quint32>(clients.size()));
    answer.set_bots(numBots);
    answer.set_rounds(rounds);
    answer.set_playing(!seatsOpen);
    answer.set_current_round(seatsOpen ? 0 : currentRound + 1);
    return answer;
}

void Server::readClientUpdates()
{
    if (!host)
        return;
    // ENet hands out events it has queued without reading the socket, so the
    // socket is read and everything received is acknowledged first.
    enet_host_service(host, nullptr, 0);

    QElapsedTimer clock;
    clock.start();
    enet_uint32 wait = 1;
    ENetEvent event;
    for (int handled = 0; handled < MaxEventsPerTick && clock.nsecsElapsed() < MaxServiceTime; ++handled) {
        if (enet_host_service(host, &event, wait) <= 0)
            break;
        wait = 0;
        processClientUpdate(&event);
    }

    dropSilentClients();
    const qint64 now = uptime.elapsed();
    for (PeerTraffic &peerTraffic : traffic)
        peerTraffic.log.flush(now);
}

void Server::dropSilentClients()
{
    const enet_uint32 now = enet_time_get();
    const QList<ENetPeer *> seated = clients.keys();
    for (ENetPeer *peer : seated) {
        const auto heard = lastHeard().constFind(peer);
        if (heard == lastHeard().constEnd() || ENET_TIME_DIFFERENCE(now, heard.value()) < SeatTimeout)
            continue;
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        clientDisconnected(peer);
    }
}

void Server::clientConnected(ENetPeer *peer, enet_uint32 data)
{
    // A client that predates ConnectData sends nothing before its Init and
    // cannot show a game it does not play: it is seated or refused at once.
    if (data == ConnectData::Plain) {
        admit(peer, QByteArray(), false);
        return;
    }
    handshakes.expectFirstMessage(peer, uptime.elapsed());
}

void Server::admit(ENetPeer *peer, const QByteArray &token, bool canWatch)
{
    if (!token.isEmpty()) {
        const Color color = rejoins.claim(token, uptime.elapsed());
        if (color != Color::None) {
            rejoinSeat(peer, color);
            return;
        }
        printLine(QStringLiteral("[Connect] Rejoin refused: unknown or expired token, address=%1")
                      .arg(peerAddress(peer->address)));
    }
    if (seatsOpen && static_cast<unsigned>(clients.size()) < maxPlayers - numBots)
        seatNewPlayer(peer);
    else if (canWatch && static_cast<unsigned>(spectators.size()) < maxSpectators)
        addSpectator(peer);
    else
        refuse(peer, DisconnectReason::NoSeatLeft);
}

void Server::seatNewPlayer(ENetPeer *peer)
{
    const Color color = playerColors[connects++];
    takeSeat(peer, color);
    sendInit(peer, color);
    printLine(QStringLiteral("[Connect] New Player: color=%1, address=%2")
                  .arg(colorToString(color), peerAddress(peer->address)));
}

void Server::rejoinSeat(ENetPeer *peer, Color color)
{
    // The old connection may not have been noticed as gone yet; the token
    // proves that the new one is the same player.
    for (auto seat = clients.begin(); seat != clients.end(); ++seat) {
        if (seat.value() == color) {
            enet_peer_disconnect_now(seat.key(), disconnectData(DisconnectReason::Unspecified));
            traffic.take(seat.key()).log.finish(uptime.elapsed());
            clients.erase(seat);
            break;
        }
    }
    giveSeatBack(color);
    takeSeat(peer, color);
    lingering = false;
    sendInit(peer, color);
    if (!seatsOpen)
        sendSnapshot(peer);
    printLine(QStringLiteral("[Connect] Player rejoined: color=%1, address=%2")
                  .arg(colorToString(color), peerAddress(peer->address)));
}

void Server::takeSeat(ENetPeer *peer, Color color)
{
    clients[peer] = color;
    // ENet hands out the peers of gone connections again.
    traffic[peer] = PeerTraffic();
    lastHeard().insert(peer, enet_time_get());
    enet_peer_timeout(peer, 0, LossyLinkTimeout, LossyLinkTimeout);
}

void Server::addSpectator(ENetPeer *peer)
{
    spectators << peer;
    // A spectator that vanishes frees its place as ENet finds out.
    enet_peer_timeout(peer, 0, LossyLinkTimeout, LossyLinkTimeout);
    ProtoBuf::Init init;
    init.set_color(colorBits(Color::None));
    init.set_maxplayers(maxPlayers);
    init.set_spectator(true);
    sendMessage(init, peer, host);
    sendSnapshot(peer);
    printLine(QStringLiteral("[Connect] New Spectator: address=%1, spectators=%2/%3")
                  .arg(peerAddress(peer->address))
                  .arg(spectators.size())
                  .arg(maxSpectators));
}

void Server::refuse(ENetPeer *peer, DisconnectReason reason)
{
    printLine(QStringLiteral("[Connect] Refused: no seat left, address=%1").arg(peerAddress(peer->address)));
    enet_peer_disconnect(peer, disconnectData(reason));
    handshakes.expectToLeave(peer, uptime.elapsed());
}

void Server::dropSpectator(ENetPeer *peer, const QString &why)
{
    spectators.removeOne(peer);
    printLine(QStringLiteral("[Connect] Spectator %1: address=%2, spectators=%3/%4")
                  .arg(why, peerAddress(peer->address))
                  .arg(spectators.size())
                  .arg(maxSpectators));
}

void Server::sendInit(ENetPeer *peer, Color color)
{
    ProtoBuf::Init init;
    init.set_color(colorBits(color));
    init.set_maxplayers(maxPlayers);
    const QByteArray token = rejoins.issue(color);
    if (!token.isEmpty())
        init.set_rejoin_token(token.constData(), static_cast<size_t>(token.size()));
    sendMessage(init, peer, host);
}

void Server::sendSnapshot(ENetPeer *peer)
{
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(snapshot(), update);
    addScores(update);
    for (Color color : eatingOrder())
        update.add_eating_order(colorBits(color));
    for (const QString &name : seatNames.names())
        update.add_names(name.toStdString());
    update.set_round_in_progress(true);
    update.set_opening_pause_left(static_cast<quint32>(openingPauseLeft()));
    sendMessage(update, peer, host);
}

int Server::openingPauseLeft() const
{
    if (!openingPause.isValid())
        return 0;
    return qMax(0, SharedFacts::OpeningPauseMsec - static_cast<int>(openingPause.elapsed()));
}

void Server::watchConnections()
{
    if (!host)
        return;
    const qint64 now = uptime.elapsed();
    for (ENetPeer *peer : handshakes.overdue(host, now)) {
        printLine(QStringLiteral("[Connect] Dropped: handshake not finished in time, address=%1")
                      .arg(peerAddress(peer->address)));
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
    }
    for (Color color : rejoins.expire(now))
        printLine(QStringLiteral("[Connect] Rejoin window closed: color=%1").arg(colorToString(color)));
}

void Server::processClientUpdate(ENetEvent *event)
{
    switch (event->type) {
    case ENET_EVENT_TYPE_CONNECT:
        clientConnected(event->peer, event->data);
        break;
    case ENET_EVENT_TYPE_RECEIVE: {
        const SharedBytes payload = packetPayload(event->packet);
        enet_packet_destroy(event->packet);
        clientMessage(event->peer, *payload);
        break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
        clientDisconnected(event->peer);
        break;
    default:
        break;
    }
}

void Server::clientMessage(ENetPeer *peer, const QByteArray &payload)
{
    if (handshakes.expectsFirstMessage(peer)) {
        receiveFirstMessage(peer, payload);
        return;
    }
    // Spectators' keys, like those of any peer without a seat, steer nothing.
    const auto seat = clients.constFind(peer);
    if (seat == clients.constEnd())
        return;
    PeerTraffic &peerTraffic = traffic[peer];
    const qint64 now = uptime.elapsed();
    switch (peerTraffic.limiter.admit(now)) {
    case PeerRateLimiter::Verdict::Handle:
        break;
    case PeerRateLimiter::Verdict::Drop:
        return;
    case PeerRateLimiter::Verdict::CutOff:
        cutOff(peer);
        return;
    }
    // Parsed in two steps so that a message lacking its field is only
    // reported by our own warning.
    ProtoBuf::ClientUpdate update;
    if (!update.ParsePartialFromArray(payload.constData(), payload.size()) || !update.IsInitialized()) {
        peerTraffic.limiter.reportInvalid();
        peerTraffic.log.warn(QStringLiteral("Invalid packet from client color= %1").arg(colorBits(seat.value())), now);
        return;
    }
    consumeClientUpdate(seat.value(), update);
}

void Server::consumeClientUpdate(Color color, const ProtoBuf::ClientUpdate &update)
{
    // Only what the game reads is recorded, nothing else a peer may send.
    ProtoBuf::ClientUpdate consumed;
    consumed.set_new_direction(update.new_direction());
    if (update.has_name())
        consumed.set_name(update.name());
    emit inputConsumed(colorIndex(color), *serializeMessage(consumed));
    applyClientUpdate(color, update);
}

void Server::applyClientUpdate(Color color, const ProtoBuf::ClientUpdate &update)
{
    if (update.has_name())
        seatNames.setPlayerName(colorIndex(color), QString::fromStdString(update.name()));
    const Direction wish = bitsToDirection(update.new_direction(), Direction::None);
    // Outside play the wish waits for the first tick of the next round's
    // play, where only the last one counts.
    if (running)
        actorMovements[color] = wish;
    else
        pendingMovements[color] = wish;
}

void Server::clientDisconnected(ENetPeer *peer)
{
    handshakes.forget(peer);
    if (spectators.contains(peer)) {
        dropSpectator(peer, QStringLiteral("left"));
        return;
    }
    // A peer without a seat (one that connected too late, or whose seat
    // was already given up) has no figure to hand to a bot.
    const auto seat = clients.constFind(peer);
    if (seat == clients.constEnd())
        return;
    const Color color = seat.value();
    clients.remove(peer);
    traffic.take(peer).log.finish(uptime.elapsed());
    turnIntoBot(color);
}

void Server::cutOff(ENetPeer *peer)
{
    const Color color = clients.take(peer);
    PeerTraffic peerTraffic = traffic.take(peer);
    peerTraffic.log.finish(uptime.elapsed());
    const bool garbage = peerTraffic.limiter.abuse() == PeerRateLimiter::Abuse::Garbage;
    printLine(QStringLiteral("[Connect] Client color=%1 sent %2 -> Disconnecting...")
                  .arg(colorToString(color), garbage ? QStringLiteral("only invalid messages")
                                                     : QStringLiteral("too many messages")));
    enet_peer_disconnect(peer, disconnectData(DisconnectReason::TooManyMessages));
    // A client cut off for what it sent gets no seat back.
    turnIntoBot(color, false);
}

void Server::receiveFirstMessage(ENetPeer *peer, const QByteArray &payload)
{
    handshakes.forget(peer);
    ProtoBuf::ClientUpdate update;
    if (!update.ParseFromArray(payload.constData(), payload.size())) {
        printLine(QStringLiteral("[Connect] Dropped: invalid first message, address=%1").arg(peerAddress(peer->address)));
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        return;
    }
    admit(peer, QByteArray::fromStdString(update.rejoin_token()), true);
}

void Server::sendUpdate(const Map &map, bool firstPacket)
{
    updatePacket.Clear();
    writeMapToUpdate(map, updatePacket);
    addScores(updatePacket);
    if (firstPacket) {
        for (Color color : eatingOrder())
            updatePacket.add_eating_order(colorBits(color));
    }
    const bool namesChanged = seatNames.takeChanged();
    if (firstPacket || namesChanged) {
        for (const QString &name : seatNames.names())
            updatePacket.add_names(name.toStdString());
    }

    const SharedBytes bytes = SharedBytes::create(encodeMapUpdate(updatePacket));
    lastUpdateBytes = bytes;
    broadcastUpdate(bytes);
}

void Server::broadcastUpdate(const SharedBytes &bytes)
{
    emit updateSent(*bytes);
    for (auto seat = clients.begin(); seat != clients.end();) {
        if (sendPacket(*bytes, seat.key(), host)) {
            ++seat;
            continue;
        }
        const Color color = seat.value();
        qWarning("[Connect] Error while sending data to client %u -> Disconnecting...", colorBits(color));
        traffic.take(seat.key()).log.finish(uptime.elapsed());
        seat = clients.erase(seat);
        turnIntoBot(color);
    }
    // After every player, so that watching never holds up playing.
    const QList<ENetPeer *> watching = spectators;
    for (ENetPeer *peer : watching) {
        if (!sendPacket(*bytes, peer, host)) {
            dropSpectator(peer, QStringLiteral("unreachable"));
            enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        }
    }

    if (maxPlayers != numBots) {
        lingering = false;
        return;
    }
    if (rejoins.awaitsRejoin()) {
        if (!lingering)
            printLine(QStringLiteral("[Connect] No more real players left. Waiting %1 seconds for a rejoin...")
                          .arg(rejoinSeconds));
        lingering = true;
        return;
    }
    printLine(QStringLiteral("[Connect] No more real players left. Exiting..."));
    QCoreApplication::quit();
}

void Server::addScores(ProtoBuf::MapUpdate &update) const
{
    for (unsigned seat = 0; seat < maxPlayers; ++seat) {
        const Actor *figure = actors.value(playerColors[seat]);
        update.add_round_points(figure ? static_cast<quint32>(figure->roundPoints()) : 0);
        update.add_game_points(figure ? static_cast<quint32>(figure->gamePoints()) : 0);
    }
}

void Server::turnIntoBot(Color color, bool keepForRejoin)
{
    printLine(QStringLiteral("[Connect] Actor color=%1 is now a bot").arg(colorToString(color)));
    botColors << color;
    ++numBots;
    seatNames.setBot(colorIndex(color));
    if (!keepForRejoin) {
        rejoins.revoke(color);
    } else if (rejoins.isEnabled()) {
        rejoins.release(color, uptime.elapsed());
        printLine(QStringLiteral("[Connect] Seat color=%1 kept %2 seconds for a rejoin")
                      .arg(colorToString(color))
                      .arg(rejoinSeconds));
    }
    emit seatTurnedIntoBot(colorIndex(color));
}

void Server::giveSeatBack(Color color)
{
    if (!botColors.removeOne(color))
        return;
    --numBots;
    seatNames.setPlayerBack(colorIndex(color));
    emit seatGivenBack(colorIndex(color));
}

bool Server::hasDataInTransit() const
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED && host->peers[i].reliableDataInTransit > 0)
            return true;
    }
    return false;
}

void Server::closeConnections()
{
    if (!host)
        return;
    // What is on its way arrives first: ENet's goodbye does not wait for a
    // lost update, and a player of a lossy link would miss the final scores.
    ENetEvent event;
    QElapsedTimer clock;
    for (clock.start(); hasDataInTransit() && clock.elapsed() < goodbyeWait;) {
        if (enet_host_service(host, &event, 10) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            clients.remove(event.peer);
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    // Every connected peer is told, seated or not, once it has every
    // update that is still queued.
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED)
            enet_peer_disconnect_later(&host->peers[i], disconnectData(closingReason));
    }
    enet_host_flush(host);
    while ((!clients.isEmpty() || !spectators.isEmpty()) && enet_host_service(host, &event, WaitTimeout) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            clients.remove(event.peer);
            spectators.removeOne(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    // The times go with the host: a later host's peers may lie where these were.
    for (size_t i = 0; i < host->peerCount; ++i)
        lastHeard().remove(&host->peers[i]);
    enet_host_destroy(host);
    host = nullptr;
}
