// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamesession.h"

#include "clock.h"
#include "model/color.h"
#include "net/disconnectreason.h"
#include "net/handshake.h"
#include "net/transport.h"

namespace {
const int DisconnectWait = 3000;
// What a server that does not say keeps a seat for, in seconds.
const uint DefaultHoldSeconds = 60;
}

GameSession::GameSession(const Clock &time, QObject *parent)
    : QObject(parent)
    , clock(time)
    , host(createHost())
{
}

GameSession::~GameSession()
{
    leave();
    if (host)
        enet_host_destroy(host);
}

bool GameSession::hasHost() const
{
    return host != nullptr;
}

void GameSession::open(const QString &srv, uint gamePort)
{
    leave();
    begin(srv, gamePort, true);
}

bool GameSession::rejoin()
{
    if (!canRejoin())
        return false;
    // A try the server answers goes on; one that waits for ENet's answer
    // may be waiting out ENet's growing resend delays: a fresh one is quicker.
    if (phase == Phase::Introducing)
        asked = true;
    else
        begin(ticket.server, ticket.port, true);
    return true;
}

bool GameSession::canRejoin() const
{
    return !ticket.token.isEmpty();
}

void GameSession::restoreSeat(const QString &srv, uint gamePort, const QByteArray &token)
{
    ticket = RejoinTicket{srv, gamePort, token, DefaultHoldSeconds};
}

QString GameSession::seatServer() const
{
    return ticket.server;
}

uint GameSession::seatPort() const
{
    return ticket.port;
}

QByteArray GameSession::seatToken() const
{
    return ticket.token;
}

uint GameSession::seatHoldSeconds() const
{
    return ticket.holdSeconds;
}

// Clients that know only the first protocol connect with data 0 and wait
// for their Init. This one connects with ConnectData::SendsFirstMessage
// (and ReadsBlockCountdowns, as it shows them, and ReadsCompactUpdates, as
// it reads them) and sends one ClientUpdate at once (no direction, and the
// token of its seat when it comes back to the server that gave it), so that
// the server can give it its seat back or let it watch; see net/handshake.h.
void GameSession::begin(const QString &srv, uint gamePort, bool askedFor)
{
    sayGoodbye();
    asked = askedFor;
    refusal.clear();
    server = srv;
    port = gamePort;
    if (host && lateAnswersDue) {
        enet_host_destroy(host);
        host = createHost();
        lateAnswersDue = false;
    }
    if (!host) {
        fail();
        return;
    }

    ENetAddress address;
    if (enet_address_set_host(&address, srv.toLocal8Bit().constData()) < 0) {
        fail();
        return;
    }
    address.port = static_cast<enet_uint16>(gamePort);

    peer = enet_host_connect(host, &address, 1,
                             ConnectData::SendsFirstMessage | ConnectData::ReadsBlockCountdowns
                                 | ConnectData::ReadsCompactUpdates);
    compactReader.reset();
    if (!peer) {
        qCritical("No available peers for initiating an ENet connection");
        fail();
        return;
    }
    phase = Phase::Connecting;
    phaseStarted = clock.now();
    // The connect goes out now, not with the next service.
    enet_host_flush(host);
}

void GameSession::leave()
{
    rejoining = false;
    sayGoodbye();
}

void GameSession::sayGoodbye()
{
    if (!peer)
        return;
    if (phase == Phase::Connecting) {
        drop();
        return;
    }
    phase = Phase::Idle;
    if (peer->state != ENET_PEER_STATE_DISCONNECTED) {
        enet_peer_disconnect(peer, 0);
        ENetEvent event;
        bool waiting = true;
        while (waiting) {
            if (enet_host_service(host, &event, DisconnectWait) <= 0) {
                enet_peer_reset(peer);
                break;
            }
            switch (event.type) {
            case ENET_EVENT_TYPE_RECEIVE:
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                waiting = false;
                break;
            default:
                break;
            }
        }
    }
    peer = nullptr;
}

bool GameSession::isConnecting() const
{
    return phase == Phase::Connecting || phase == Phase::Introducing;
}

bool GameSession::isConnected() const
{
    return phase == Phase::Connected;
}

bool GameSession::isActive() const
{
    return phase != Phase::Idle || rejoining;
}

void GameSession::send(const google::protobuf::MessageLite &message)
{
    if (phase == Phase::Connected)
        sendMessage(message, peer, host);
}

void GameSession::service()
{
    // On after a disconnect too, until the host has nothing more: the
    // next round of the host acknowledges the server's goodbye, which
    // frees the server's slot of this connection.
    ENetEvent event;
    while (host && enet_host_service(host, &event, 1) > 0)
        handle(event);

    const qint64 now = clock.now();
    if (host && host->totalReceivedPackets != datagramsSeen) {
        datagramsSeen = host->totalReceivedPackets;
        lastDatagram = now;
    }
    if (isConnecting() && now - phaseStarted > ConnectWait)
        fail();
    else if (phase == Phase::Connected)
        judgeSilence();
    else if (phase == Phase::Idle && rejoining && now >= nextTry)
        begin(ticket.server, ticket.port, false);
}

void GameSession::handle(ENetEvent &event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (phase == Phase::Connecting)
            introduce();
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (phase == Phase::Introducing)
            receiveInit(event.packet);
        else if (phase == Phase::Connected)
            receiveUpdate(event.packet);
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (phase == Phase::Connected) {
            peer = nullptr;
            phase = Phase::Idle;
            const GameEnding ending = judgeEnding(event.data, clock.now() - lastHeard);
            if (ending == GameEnding::ConnectionLost)
                lose();
            emit ended(ending);
        } else if (isConnecting()) {
            if (event.data == disconnectData(DisconnectReason::NoSeatLeft))
                refusal = tr("The game has no seat and no place to watch left.");
            fail();
        }
        break;
    default:
        break;
    }
}

void GameSession::introduce()
{
    // A token only ever goes back to the server it came from.
    const bool returning = ticket.server == server && ticket.port == port && canRejoin();
    ProtoBuf::ClientUpdate hello;
    hello.set_new_direction(0);
    if (returning)
        hello.set_rejoin_token(ticket.token.constData(), static_cast<size_t>(ticket.token.size()));
    // Shows the lobby while the game waits.
    hello.mutable_lobby();
    sendMessage(hello, peer, host);
    phase = Phase::Introducing;
    phaseStarted = clock.now();
}

void GameSession::receiveInit(const ENetPacket *packet)
{
    const SharedBytes payload = packetPayload(packet);
    ProtoBuf::Init init;
    if (!init.ParseFromArray(payload->constData(), payload->size()) || !isUsable(init)) {
        qWarning("Invalid initialize packet from server");
        fail();
        return;
    }
    ticket = RejoinTicket();
    if (init.has_rejoin_token())
        ticket = RejoinTicket{server, port, QByteArray::fromStdString(init.rejoin_token()),
                              init.has_rejoin_seconds() ? init.rejoin_seconds() : DefaultHoldSeconds};
    phase = Phase::Connected;
    lastHeard = clock.now();
    lastDatagram = lastHeard;
    updatesFlow = false;
    interrupted = false;
    rejoining = false;
    asked = false;
    emit joined(init);
}

void GameSession::receiveUpdate(const ENetPacket *packet)
{
    lastHeard = clock.now();
    const SharedBytes payload = packetPayload(packet);
    // Whatever follows sees whole updates only, as from a server that
    // sends no compact ones.
    const bool parsed
        = updatePacket.ParseFromArray(payload->constData(), payload->size()) && compactReader.expand(updatePacket);
    // The lobby's updates come only when a seat changes.
    if (!parsed || updatePacket.seat_states_size() == 0)
        updatesFlow = true;
    if (interrupted) {
        interrupted = false;
        emit interruptionChanged(false);
    }
    if (!parsed) {
        qWarning("Invalid update packet from server");
        return;
    }
    emit updateReceived(updatePacket);
}

// Before the first round the server sends nothing while it waits for its
// players, so only the silence of a game under way counts.
void GameSession::judgeSilence()
{
    if (!updatesFlow)
        return;
    const qint64 silence = clock.now() - lastHeard;
    if (silence > InterruptionSilence && !interrupted) {
        interrupted = true;
        emit interruptionChanged(true);
    }
    const bool linkDead = clock.now() - lastDatagram > SeatSilence;
    // Without a token nothing is won by giving up before ENet does.
    if (silence > SeatSilence && linkDead && canRejoin()) {
        // The goodbye reaches a server that only stalled, which then frees the seat at once.
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        peer = nullptr;
        lateAnswersDue = true;
        phase = Phase::Idle;
        lose();
        emit ended(GameEnding::ConnectionLost);
    }
}

void GameSession::fail()
{
    const bool told = asked;
    asked = false;
    if (peer)
        drop();
    // No answer: the seat may still be held. Any answer without it ends the tries.
    if (rejoining && refusal.isEmpty())
        nextTry = clock.now() + RejoinDelay;
    else if (rejoining && !told)
        emit rejoinRefused(refusal);
    rejoining = rejoining && refusal.isEmpty();
    if (told)
        emit failed(refusal);
}

void GameSession::lose()
{
    rejoining = canRejoin();
    nextTry = clock.now() + RejoinDelay;
}

void GameSession::drop()
{
    enet_peer_reset(peer);
    peer = nullptr;
    phase = Phase::Idle;
    lateAnswersDue = true;
}

ENetHost *GameSession::createHost()
{
    return enet_host_create(nullptr, 1, 1, 0, 0);
}

bool GameSession::isUsable(const ProtoBuf::Init &init) const
{
    const quint32 seats = init.maxplayers();
    if (seats == 0 || seats > static_cast<quint32>(playerColorCount()))
        return false;
    if (init.spectator())
        return true;
    // The own colour must be one of the game's seats, or there would be no
    // score box to judge the game by.
    const quint32 color = init.color() & ColorMask;
    for (quint32 seat = 0; seat < seats; ++seat) {
        if (colorBits(playerColors[seat]) == color)
            return true;
    }
    return false;
}
