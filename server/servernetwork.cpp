// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"
#include "directoryannouncer.h"
#include "discoveryresponder.h"
#include "homehosting.h"
#include "model/actor.h"
#include "net/handshake.h"
#include "net/mapcodec.h"
#include "net/playername.h"
#include "net/transport.h"
#include "server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// While a peer is connected or a seat is kept for a rejoin the waiting
// server looks at its connections at least this often, in ms.
constexpr enet_uint32 WatchInterval = 500;
// Connections in the making beyond one per seat and spectator place, for a
// burst of clients that connect at once.
constexpr size_t SpareHandshakeSlots = 32;
// How often the metrics file is written, in ms.
constexpr int MetricsInterval = 10000;

QString peerAddress(const ENetAddress &address)
{
    return NetworkSession::addressOf(address);
}

} // namespace

bool Server::openSeats()
{
    const size_t humanSeats = settings.maxPlayers - settings.bots;
    // The connections not yet placed have a pool of their own, so that the
    // seats and the spectators always find a slot: every seat and spectator
    // place may have a connection in the making at once (a rejoin while its
    // old connection still lingers, a spectator on a slow link), and a few
    // more besides.
    const size_t poolSlots = humanSeats + settings.maxSpectators + SpareHandshakeSlots;
    const bool opened = session.open(settings.bindAddress, settings.port, humanSeats + settings.maxSpectators,
                                     poolSlots, [this](const ENetPeer *peer) { return seatTable.isPlaced(peer); });
    if (!opened)
        return false;

    seatTable.open(settings.maxPlayers, settings.bots);
    for (Color color : seatTable.bots())
        actorMovements[color] = Direction::None;

    openDiscovery();
    printLine(QStringLiteral("[Server] Waiting for clients"));

    seatsOpen = true;
    if (!settings.directories.isEmpty()) {
        announcer = new DirectoryAnnouncer(
            settings.directories, settings.gameName, [this] { return discoveryAnswer(); }, this);
        announcer->start(session.host());
    }
    if (settings.upnp) {
        hosting = new HomeHosting(session.host()->address.port, announcer, this);
        hosting->start();
    }
    service.ready();
    if (!settings.metricsFile.isEmpty()) {
        writeMetrics();
        auto *metricsTimer = new QTimer(this);
        connect(metricsTimer, &QTimer::timeout, this, &Server::writeMetrics);
        metricsTimer->start(MetricsInterval);
    }
    return true;
}

bool Server::waitForClients()
{
    if (!openSeats())
        return false;
    session.startWaking();
    connect(&session, &NetworkSession::woke, this, &Server::hostWoke);
    if (lookForPlayers()) {
        // A termination signal ends this loop as it ends the program's.
        QEventLoop waiting;
        seating = &waiting;
        session.wakeIn(nextLookIn());
        waiting.exec();
        seating = nullptr;
    }
    // In play the tick reads the socket: a wake for every acknowledgement
    // would cost the processor more than the tick itself. Only a link that
    // lost a packet wakes the server between ticks.
    session.stopWaking();
    seatsOpen = false;
    return true;
}

void Server::hostWoke()
{
    if (!session.host())
        return;
    if (!seating) {
        // The events wait for the tick; the socket is read so that the
        // acknowledgements count and the losses go out again.
        session.followLosses(session.serviceHost());
        return;
    }
    if (!lookForPlayers()) {
        seating->quit();
        return;
    }
    session.wakeIn(nextLookIn());
}

bool Server::lookForPlayers()
{
    if (shuttingDown || seatTable.humans() >= settings.maxPlayers - numBots())
        return false;
    session.handOut([this](ENetEvent *event) {
        processClientUpdate(event);
        return seatTable.humans() < settings.maxPlayers - numBots();
    });
    dropSilentClients();
    watchConnections();
    reportToService();
    const bool waiting = !shuttingDown && seatTable.humans() < settings.maxPlayers - numBots();
    // Once the seats are full the game's own updates follow at once.
    if (waiting)
        publishLobby();
    return waiting;
}

int Server::nextLookIn() const
{
    bool watching = false;
    qint64 due = session.nextDueIn(&watching);
    const auto consider = [&due](qint64 wait) {
        if (due < 0 || wait < due)
            due = wait;
    };
    // Handshakes, silent seats and rejoin windows run out in seconds.
    if (watching || seatTable.rejoins().awaitsRejoin())
        consider(WatchInterval);
    const qint64 ping = service.nextPingIn();
    if (ping >= 0)
        consider(ping);
    return static_cast<int>(due);
}

void Server::openDiscovery()
{
    if (!settings.discoveryEnabled)
        return;
    discovery = new DiscoveryResponder([this] { return discoveryAnswer(); }, this);
    // The game goes on without being listed.
    if (!discovery->open(settings.bindAddress, static_cast<quint16>(settings.discoveryPort))) {
        qWarning("[Server] Discovery port %u not available (%s): the game is not listed", settings.discoveryPort,
                 qPrintable(discovery->errorString()));
        delete discovery;
        discovery = nullptr;
        return;
    }
    printLine(QStringLiteral("[Server] Discovery on: %1:%2")
                  .arg(settings.bindAddress.toString())
                  .arg(settings.discoveryPort));
}

ProtoBuf::DiscoveryAnswer Server::discoveryAnswer() const
{
    ProtoBuf::DiscoveryAnswer answer;
    answer.set_game_port(settings.port);
    answer.set_seats(settings.maxPlayers);
    answer.set_humans(seatTable.humans());
    answer.set_bots(numBots());
    answer.set_rounds(settings.rounds);
    answer.set_playing(!seatsOpen);
    answer.set_current_round(seatsOpen ? 0 : currentRound + 1);
    return answer;
}

void Server::readClientUpdates()
{
    if (!session.host())
        return;
    session.read([this](ENetEvent *event) { processClientUpdate(event); });
    for (ENetPeer *peer : session.overflowingPeers())
        cutOff(peer);

    dropSilentClients();
    session.flushLogs();
}

void Server::dropSilentClients()
{
    const QList<ENetPeer *> seated = seatTable.players().keys();
    for (ENetPeer *peer : seated) {
        if (!session.hasGoneSilent(peer))
            continue;
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        clientDisconnected(peer);
    }
}

void Server::clientConnected(ENetPeer *peer, enet_uint32 data)
{
    // ENet hands out the peers of gone connections again.
    lobbyWatchers.remove(peer);
    NetworkSession::openThrottle(peer);
    lobbyRefused.remove(peer);
    // The slot of a peer that left may serve a new connection.
    if (data & ConnectData::ReadsBlockCountdowns)
        countdownReaders.insert(peer);
    else
        countdownReaders.remove(peer);
    compactUpdates.setReader(peer, (data & ConnectData::ReadsCompactUpdates) != 0);
    // A client that predates ConnectData sends nothing before its Init and
    // cannot show a game it does not play: it is seated or refused at once.
    if (data == ConnectData::Plain) {
        admit(peer, QByteArray(), false);
        return;
    }
    session.expectFirstMessage(peer);
}

void Server::admit(ENetPeer *peer, const QByteArray &token, bool announced)
{
    if (!token.isEmpty()) {
        const Color color = seatTable.rejoins().claim(token, session.now());
        if (color != Color::None) {
            rejoinSeat(peer, color);
            return;
        }
        printLine(QStringLiteral("[Connect] Rejoin refused: unknown or expired token, address=%1")
                      .arg(peerAddress(peer->address)));
    }
    if (seatsOpen && seatTable.humans() < settings.maxPlayers - numBots())
        seatNewPlayer(peer, announced);
    else if (announced && static_cast<unsigned>(seatTable.spectators().size()) < settings.maxSpectators)
        addSpectator(peer);
    else
        refuse(peer, DisconnectReason::NoSeatLeft);
}

void Server::seatNewPlayer(ENetPeer *peer, bool canRejoin)
{
    const Color color = seatTable.freeSeat(settings.maxPlayers);
    takeSeat(peer, color);
    sendInit(peer, color, canRejoin);
    printLine(QStringLiteral("[Connect] New Player: color=%1, address=%2")
                  .arg(colorToString(color), peerAddress(peer->address)));
}

void Server::rejoinSeat(ENetPeer *peer, Color color)
{
    // The old connection may not have been noticed as gone yet; the token
    // proves that the new one is the same player.
    if (ENetPeer *old = seatTable.unseat(color)) {
        enet_peer_disconnect_now(old, disconnectData(DisconnectReason::Unspecified));
        session.endTraffic(old);
    }
    giveSeatBack(color);
    takeSeat(peer, color);
    lingering = false;
    sendInit(peer, color, true);
    if (!seatsOpen)
        sendSnapshot(peer);
    printLine(QStringLiteral("[Connect] Player rejoined: color=%1, address=%2")
                  .arg(colorToString(color), peerAddress(peer->address)));
}

void Server::takeSeat(ENetPeer *peer, Color color)
{
    seatTable.seat(peer, color);
    // ENet hands out the peers of gone connections again.
    session.startTraffic(peer);
    session.watchSeat(peer);
}

void Server::addSpectator(ENetPeer *peer)
{
    seatTable.addSpectator(peer);
    NetworkSession::watchSpectator(peer);
    ProtoBuf::Init init;
    init.set_color(colorBits(Color::None));
    init.set_maxplayers(settings.maxPlayers);
    init.set_spectator(true);
    sendMessage(init, peer, session.host());
    sendSnapshot(peer);
    printLine(QStringLiteral("[Connect] New Spectator: address=%1, spectators=%2/%3")
                  .arg(peerAddress(peer->address))
                  .arg(seatTable.spectators().size())
                  .arg(settings.maxSpectators));
}

void Server::refuse(ENetPeer *peer, DisconnectReason reason)
{
    printLine(QStringLiteral("[Connect] Refused: no seat left, address=%1").arg(peerAddress(peer->address)));
    enet_peer_disconnect(peer, disconnectData(reason));
    session.expectToLeave(peer);
}

void Server::dropSpectator(ENetPeer *peer, const QString &why)
{
    seatTable.removeSpectator(peer);
    printLine(QStringLiteral("[Connect] Spectator %1: address=%2, spectators=%3/%4")
                  .arg(why, peerAddress(peer->address))
                  .arg(seatTable.spectators().size())
                  .arg(settings.maxSpectators));
}

void Server::sendInit(ENetPeer *peer, Color color, bool canRejoin)
{
    ProtoBuf::Init init;
    init.set_color(colorBits(color));
    init.set_maxplayers(settings.maxPlayers);
    // Every peer that does not read the count gets the bytes it always got.
    if (countdownReaders.contains(peer))
        init.set_rounds(settings.rounds);
    // A client of the first protocol could never send a token back: it gets
    // none, and its seat is not held when it leaves.
    if (!canRejoin) {
        seatTable.rejoins().revoke(color);
        sendMessage(init, peer, session.host());
        return;
    }
    const QByteArray token = seatTable.rejoins().issue(color);
    if (!token.isEmpty()) {
        init.set_rejoin_token(token.constData(), static_cast<size_t>(token.size()));
        init.set_rejoin_seconds(settings.rejoinSeconds);
    }
    sendMessage(init, peer, session.host());
}

void Server::sendSnapshot(ENetPeer *peer)
{
    ProtoBuf::MapUpdate update;
    writeMapToUpdate(snapshot(), update);
    addScores(update);
    for (Color color : eatingOrder())
        update.add_eating_order(colorBits(color));
    for (const QString &name : seatTable.names().names())
        update.add_names(name.toStdString());
    update.set_round_in_progress(true);
    update.set_opening_pause_left(static_cast<quint32>(openingPauseLeft()));
    addRoundCount(update);
    sendMessage(update, peer, session.host());
    compactUpdates.forgetScores();
}

int Server::openingPauseLeft() const
{
    if (!openingPause.isValid())
        return 0;
    return qMax(0, SharedFacts::OpeningPauseMsec - static_cast<int>(openingPause.elapsed()));
}

void Server::watchConnections()
{
    if (!session.host())
        return;
    for (int dropped = session.dropOverdueHandshakes(); dropped > 0; --dropped)
        metrics.handshakeTimedOut();
    for (Color color : seatTable.rejoins().expire(session.now()))
        printLine(QStringLiteral("[Connect] Rejoin window closed: color=%1").arg(colorToString(color)));
}

void Server::processClientUpdate(ENetEvent *event)
{
    switch (event->type) {
    case ENET_EVENT_TYPE_CONNECT:
        session.forgetTraffic(event->peer);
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
        if (session.hasTraffic(event->peer))
            session.endTraffic(event->peer);
        break;
    default:
        break;
    }
}

void Server::clientMessage(ENetPeer *peer, const QByteArray &payload)
{
    switch (session.admitMessage(peer, payload.size())) {
    case PeerRateLimiter::Verdict::Handle:
        break;
    case PeerRateLimiter::Verdict::Drop:
        metrics.messageDropped();
        return;
    case PeerRateLimiter::Verdict::CutOff:
        cutOff(peer);
        return;
    }
    if (session.expectsFirstMessage(peer)) {
        receiveFirstMessage(peer, payload);
        return;
    }
    // Parsed in two steps so that a message lacking its field is only
    // reported by our own warning.
    ProtoBuf::ClientUpdate update;
    const bool valid = update.ParsePartialFromArray(payload.constData(), payload.size()) && update.IsInitialized();
    if (!valid)
        session.reportInvalid(peer);
    else if (takeLobbyRequest(peer, update))
        return;
    // Spectators' keys, like those of any peer without a seat, steer nothing.
    const auto seat = seatTable.players().constFind(peer);
    if (seat == seatTable.players().constEnd())
        return;
    if (!valid) {
        session.warn(peer, QStringLiteral("Invalid packet from client color= %1").arg(colorBits(seat.value())));
        return;
    }
    consumeClientUpdate(seat.value(), update);
}

void Server::consumeClientUpdate(Color color, const ProtoBuf::ClientUpdate &update)
{
    // Only what the game reads is played and recorded, nothing else a peer
    // may send: the direction, and the start of a name while the seat has
    // none, since only the first name counts.
    ProtoBuf::ClientUpdate consumed;
    consumed.set_new_direction(update.new_direction());
    if (update.has_name() && !seatTable.names().isNamed(colorIndex(color)))
        consumed.set_name(boundReceivedName(update.name()));
    emit inputConsumed(colorIndex(color), *serializeMessage(consumed));
    applyClientUpdate(color, consumed);
}

void Server::applyClientUpdate(Color color, const ProtoBuf::ClientUpdate &update)
{
    if (update.has_name())
        seatTable.names().setPlayerName(colorIndex(color), QString::fromStdString(update.name()));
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
    session.forgetHandshake(peer);
    if (seatTable.spectators().contains(peer)) {
        dropSpectator(peer, QStringLiteral("left"));
        return;
    }
    // A peer without a seat (one that connected too late, or whose seat
    // was already given up) has no figure to hand to a bot.
    const Color color = seatTable.unseat(peer);
    if (color == Color::None)
        return;
    session.endTraffic(peer);
    if (seatsOpen) {
        freeUnplayedSeat(color);
        return;
    }
    turnIntoBot(color);
}

void Server::freeUnplayedSeat(Color color)
{
    // Nobody has played the seat yet: it waits for the next player, and a
    // client that can rejoin may take it back with its token until then.
    seatTable.freeUnplayed(color, session.now());
    printLine(QStringLiteral("[Connect] Seat color=%1 is free again").arg(colorToString(color)));
}

void Server::cutOff(ENetPeer *peer)
{
    metrics.peerCutOff();
    const bool garbage = session.endTraffic(peer) == PeerRateLimiter::Abuse::Garbage;
    const QString sent = garbage ? QStringLiteral("only invalid messages") : QStringLiteral("too many messages");
    // ENet drops what it still holds of the peer and hands out nothing more.
    enet_peer_disconnect(peer, disconnectData(DisconnectReason::TooManyMessages));
    const Color color = seatTable.unseat(peer);
    if (color == Color::None) {
        printLine(QStringLiteral("[Connect] Client address=%1 sent %2 -> Disconnecting...")
                      .arg(peerAddress(peer->address), sent));
        if (seatTable.spectators().contains(peer))
            dropSpectator(peer, QStringLiteral("cut off"));
        return;
    }
    printLine(QStringLiteral("[Connect] Client color=%1 sent %2 -> Disconnecting...").arg(colorToString(color), sent));
    // A client cut off for what it sent gets no seat back.
    turnIntoBot(color, false);
}

void Server::receiveFirstMessage(ENetPeer *peer, const QByteArray &payload)
{
    session.forgetHandshake(peer);
    ProtoBuf::ClientUpdate update;
    if (!update.ParseFromArray(payload.constData(), payload.size())) {
        printLine(
            QStringLiteral("[Connect] Dropped: invalid first message, address=%1").arg(peerAddress(peer->address)));
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        return;
    }
    admit(peer, QByteArray::fromStdString(update.rejoin_token()), true);
    if (update.has_lobby())
        watchLobby(peer);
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
    const bool namesChanged = seatTable.names().takeChanged();
    if (firstPacket || namesChanged) {
        for (const QString &name : seatTable.names().names())
            updatePacket.add_names(name.toStdString());
    }

    const SharedBytes bytes = SharedBytes::create(encodeMapUpdate(updatePacket));
    lastUpdateBytes = bytes;
    SharedBytes countedBytes;
    QByteArray countdownBytes;
    if (!countdownReaders.isEmpty()) {
        // Messages append: the countdowns behind the update's own bytes
        // parse as one update that holds them all.
        const ProtoBuf::MapUpdate countdowns = blockCountdowns();
        if (countdowns.ByteSizeLong() > 0) {
            countdownBytes = *serializeMessage(countdowns);
            countedBytes = SharedBytes::create(*bytes + countdownBytes);
        }
    }
    compactUpdates.encode(updatePacket, firstPacket, bytes, countdownBytes);
    broadcastUpdate(bytes, countedBytes);
}

void Server::broadcastUpdate(const SharedBytes &bytes, const SharedBytes &countedBytes)
{
    const auto bytesFor = [&](ENetPeer *peer) -> const QByteArray & {
        const bool counted = countedBytes && countdownReaders.contains(peer);
        if (const QByteArray *compact = compactUpdates.bytesFor(peer, bytes, counted))
            return *compact;
        return counted ? *countedBytes : *bytes;
    };
    emit updateSent(*bytes);
    const QMap<ENetPeer *, Color> playing = seatTable.players();
    for (auto seat = playing.cbegin(); seat != playing.cend(); ++seat) {
        if (sendPacket(bytesFor(seat.key()), seat.key(), session.host()))
            continue;
        const Color color = seat.value();
        qWarning("[Connect] Error while sending data to client %u -> Disconnecting...", colorBits(color));
        session.endTraffic(seat.key());
        seatTable.unseat(seat.key());
        turnIntoBot(color);
    }
    // After every player, so that watching never holds up playing.
    const QList<ENetPeer *> watching = seatTable.spectators();
    for (ENetPeer *peer : watching) {
        if (!sendPacket(bytesFor(peer), peer, session.host())) {
            dropSpectator(peer, QStringLiteral("unreachable"));
            enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        }
    }

    if (settings.maxPlayers != numBots()) {
        lingering = false;
        return;
    }
    if (seatTable.rejoins().awaitsRejoin()) {
        if (!lingering)
            printLine(QStringLiteral("[Connect] No more real players left. Waiting %1 seconds for a rejoin...")
                          .arg(settings.rejoinSeconds));
        lingering = true;
        return;
    }
    printLine(QStringLiteral("[Connect] No more real players left. Exiting..."));
    QCoreApplication::quit();
}

void Server::addScores(ProtoBuf::MapUpdate &update) const
{
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
        const Actor *figure = actors.value(playerColors[seat]);
        update.add_round_points(figure ? static_cast<quint32>(figure->roundPoints()) : 0);
        update.add_game_points(figure ? static_cast<quint32>(figure->gamePoints()) : 0);
    }
}

void Server::addRoundCount(ProtoBuf::MapUpdate &update) const
{
    update.set_round(currentRound + 1);
    update.set_rounds(settings.rounds);
}

void Server::turnIntoBot(Color color, bool keepForRejoin)
{
    printLine(QStringLiteral("[Connect] Actor color=%1 is now a bot").arg(colorToString(color)));
    if (seatTable.turnIntoBot(color, keepForRejoin, session.now())) {
        printLine(QStringLiteral("[Connect] Seat color=%1 kept %2 seconds for a rejoin")
                      .arg(colorToString(color))
                      .arg(settings.rejoinSeconds));
    }
    emit seatTurnedIntoBot(colorIndex(color));
}

void Server::giveSeatBack(Color color)
{
    if (!seatTable.giveBack(color))
        return;
    emit seatGivenBack(colorIndex(color));
}

void Server::closeConnections()
{
    if (!session.host())
        return;
    if (announcer)
        announcer->leave();
    if (hosting)
        hosting->stop();
    service.stopping();
    session.sayGoodbye(closingReason, service);
    seatTable.clearPeers();
}
