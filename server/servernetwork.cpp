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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <QVarLengthArray>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <enet/time.h>

namespace {

// While a peer is connected or a seat is kept for a rejoin the waiting
// server looks at its connections at least this often, in ms.
constexpr enet_uint32 WatchInterval = 500;
constexpr int AddressBufferSize = 1024;
// Each tick hands at most this many events and this many bytes of messages
// to the game and spends at most this long on them (a tenth of a tick);
// what is left waits for the next tick. The drain never waits for more to
// arrive, so however fast its peers send, the tick keeps its pace.
constexpr int MaxEventsPerTick = 4096;
constexpr qint64 MaxBytesPerTick = 64 * 1024;
constexpr qint64 MaxServiceTime = 25 * 1000 * 1000;
// The largest packet ENet takes from a peer: a client's message, its name
// and token included, is far smaller. A larger one is refused before ENet
// holds memory for it.
constexpr size_t MaxIncomingPacketSize = 1024;
// What ENet holds at most of one peer's packets that the game has not
// read yet, in bytes: two seconds of what the rate limit lets a peer send,
// while the game reads every peer's packets in every tick. Beyond it ENet
// takes nothing more from the peer, which is then cut off.
constexpr size_t MaxWaitingDataPerPeer = 2 * PeerRateLimiter::BytesPerSecond;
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
// Connections in the making beyond one per seat and spectator place, for a
// burst of clients that connect at once.
constexpr size_t SpareHandshakeSlots = 32;
// How long after a lost packet arrivals and resend times wake the playing
// server between ticks, in ms.
constexpr qint64 LossyLinkWatch = 5000;
// The most datagrams ENet reads from the socket in one service of the host.
constexpr enet_uint32 ReadsPerService = 256;
// How long ENet's judgement of lost packets waits for the socket's read, in
// ms: longer than one service of the host takes.
constexpr enet_uint32 ReadBeforeJudging = 1000;
// How often the metrics file is written, in ms.
constexpr int MetricsInterval = 10000;
// The longest wait before ENet sends an unacknowledged packet again, in ms.
// ENet doubles the wait after each loss without a bound: on a link that
// loses every other try, a few losses of one update in a row would leave
// its player many seconds behind the game, and its goodbye past the time
// it is given. A stream of four updates a second stays tiny with a resend
// each second.
constexpr enet_uint32 MaxResendWait = 1000;
// How long the goodbye at the end waits for its peers at a time, in ms.
constexpr enet_uint32 GoodbyeSlice = 10;
// A peer that still lacks an update and has sent nothing for this long
// while the server says goodbye is taken for gone, in ms: three of ENet's
// longest waits between tries.
constexpr enet_uint32 GoodbyeSilence = 10000;

// When anything last arrived from each peer, on ENet's clock.
QHash<const ENetPeer *, enet_uint32> &lastHeard()
{
    static QHash<const ENetPeer *, enet_uint32> times;
    return times;
}

// Sees every datagram before ENet handles it.
int ENET_CALLBACK noteArrival(ENetHost *host, ENetEvent *)
{
    // A directory's challenge or a listed game's ping: no peer's datagram.
    if (DirectoryAnnouncer::intercepts(host))
        return 1;
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == host->receivedAddress.host
            && peer.address.port == host->receivedAddress.port)
            lastHeard().insert(&peer, enet_time_get());
    }
    // Held back before ENet gives it a slot.
    if (ConnectGate *gate = ConnectGate::of(host)) {
        if (!gate->admits(host))
            return 1;
    }
    return 0;
}

// Bounds what the host accepts from each peer to what the game needs.
void limitIncomingData(ENetHost *host)
{
    host->maximumPacketSize = MaxIncomingPacketSize;
    host->maximumWaitingData = MaxWaitingDataPerPeer;
}

QString peerAddress(const ENetAddress &address)
{
    char text[AddressBufferSize] = {};
    enet_address_get_host_ip(&address, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(text)).arg(address.port);
}

} // namespace

bool Server::openSeats()
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(settings.port);
    // ENet binds IPv4 only: an address it cannot resolve must fail here
    // rather than fall back to every address.
    const bool addressUsable = settings.bindAddress == QHostAddress(QHostAddress::AnyIPv4)
        || enet_address_set_host(&address, settings.bindAddress.toString().toLocal8Bit().constData()) == 0;
    const size_t humanSeats = settings.maxPlayers - settings.bots;
    // The connections not yet placed have a pool of their own, so that the
    // seats and the spectators always find a slot: every seat and spectator
    // place may have a connection in the making at once (a rejoin while its
    // old connection still lingers, a spectator on a slow link), and a few
    // more besides.
    const size_t poolSlots = humanSeats + settings.maxSpectators + SpareHandshakeSlots;
    const size_t peerSlots = humanSeats + settings.maxSpectators + poolSlots;
    if (addressUsable)
        host = enet_host_create(&address, peerSlots, 1, 0, 0);
    if (!host) {
        qCritical("An error occurred while trying to create an ENet server host on %s port %u: %s",
                  qPrintable(settings.bindAddress.toString()), settings.port, qPrintable(hostFailure(addressUsable)));
        return false;
    }

    connectGate.guard(host, poolSlots, [this](const ENetPeer *peer) {
        ENetPeer *placed = const_cast<ENetPeer *>(peer);
        return clients.contains(placed) || spectators.contains(placed);
    });
    host->intercept = noteArrival;
    limitIncomingData(host);
    printLine(QStringLiteral("[Server] Listening on: %1").arg(peerAddress(host->address)));

    seatNames.reset(static_cast<int>(settings.maxPlayers));
    for (unsigned seat = settings.maxPlayers - settings.bots; seat < settings.maxPlayers; ++seat) {
        botColors << playerColors[seat];
        actorMovements[playerColors[seat]] = Direction::None;
        seatNames.setBot(static_cast<int>(seat));
    }

    openDiscovery();
    printLine(QStringLiteral("[Server] Waiting for clients"));

    seatsOpen = true;
    if (!settings.directories.isEmpty()) {
        announcer = new DirectoryAnnouncer(
            settings.directories, settings.gameName, [this] { return discoveryAnswer(); }, this);
        announcer->start(host);
    }
    if (settings.upnp) {
        hosting = new HomeHosting(host->address.port, announcer, this);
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
    // Nothing polls: the socket and the next deadline wake the server.
    arrivals = new QSocketNotifier(host->socket, QSocketNotifier::Read, this);
    connect(arrivals, &QSocketNotifier::activated, this, &Server::hostWoke);
    lookTimer = new QTimer(this);
    lookTimer->setSingleShot(true);
    connect(lookTimer, &QTimer::timeout, this, &Server::hostWoke);
    if (lookForPlayers()) {
        // A termination signal ends this loop as it ends the program's.
        QEventLoop waiting;
        seating = &waiting;
        scheduleLook();
        waiting.exec();
        seating = nullptr;
    }
    // In play the tick reads the socket: a wake for every acknowledgement
    // would cost the processor more than the tick itself. Only a link that
    // lost a packet wakes the server between ticks.
    arrivals->setEnabled(false);
    lookTimer->stop();
    seatsOpen = false;
    return true;
}

void Server::hostWoke()
{
    if (!host)
        return;
    if (!seating) {
        // The events wait for the tick; the socket is read so that the
        // acknowledgements count and the losses go out again.
        followLosses(serviceHost());
        return;
    }
    if (!lookForPlayers()) {
        seating->quit();
        return;
    }
    scheduleLook();
}

void Server::scheduleLook()
{
    const int due = nextLookIn();
    if (due < 0)
        lookTimer->stop();
    else
        lookTimer->start(due);
}

bool Server::lookForPlayers()
{
    if (shuttingDown || static_cast<unsigned>(clients.size()) >= settings.maxPlayers - numBots())
        return false;
    serviceHost();
    ENetEvent event;
    for (int handled = 0; handled < MaxEventsPerTick && enet_host_check_events(host, &event) > 0; ++handled) {
        processClientUpdate(&event);
        if (static_cast<unsigned>(clients.size()) >= settings.maxPlayers - numBots())
            break;
    }
    dropSilentClients();
    watchConnections();
    reportToService();
    const bool waiting = !shuttingDown && static_cast<unsigned>(clients.size()) < settings.maxPlayers - numBots();
    // Once the seats are full the game's own updates follow at once.
    if (waiting)
        publishLobby();
    return waiting;
}

int Server::nextLookIn() const
{
    const enet_uint32 now = enet_time_get();
    qint64 due = -1;
    const auto consider = [&due, now](enet_uint32 when) {
        const qint64 wait = ENET_TIME_LESS(when, now) ? 0 : qint64(when - now);
        if (due < 0 || wait < due)
            due = wait;
    };
    bool watching = rejoins.awaitsRejoin();
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        watching = true;
        // Resends, and the ping of a peer that has been quiet.
        if (!enet_list_empty(&peer.sentReliableCommands))
            consider(peer.nextTimeout);
        if (peer.state == ENET_PEER_STATE_CONNECTED)
            consider(peer.lastReceiveTime + peer.pingInterval);
    }
    // Handshakes, silent seats and rejoin windows run out in seconds.
    if (watching)
        consider(now + WatchInterval);
    const qint64 ping = service.nextPingIn();
    if (ping >= 0)
        consider(now + static_cast<enet_uint32>(ping));
    return static_cast<int>(due);
}

QString Server::hostFailure(bool addressUsable) const
{
    if (!addressUsable) {
        return settings.bindAddress.protocol() == QAbstractSocket::IPv6Protocol
            ? QStringLiteral("ENet listens on IPv4 addresses only")
            : QStringLiteral("the address is not usable");
    }
    // ENet keeps the reason to itself: the same bind, tried once more, tells it.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<quint16>(settings.port));
    local.sin_addr.s_addr = htonl(settings.bindAddress.toIPv4Address());
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    const int reason = errno;
    close(probe);
    return bound ? QStringLiteral("ENet could not set its socket up") : QString::fromLocal8Bit(std::strerror(reason));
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
    answer.set_humans(static_cast<quint32>(clients.size()));
    answer.set_bots(numBots());
    answer.set_rounds(settings.rounds);
    answer.set_playing(!seatsOpen);
    answer.set_current_round(seatsOpen ? 0 : currentRound + 1);
    return answer;
}

void Server::readClientUpdates()
{
    if (!host)
        return;
    const enet_uint32 receivedBefore = host->totalReceivedPackets;
    followLosses(serviceHost());
    // ENet reads at most ReadsPerService datagrams at once: after fewer the
    // socket was empty.
    bool socketMayHoldMore = host->totalReceivedPackets - receivedBefore >= ReadsPerService;

    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    ENetEvent event;
    for (int handled = 0;
         handled < MaxEventsPerTick && bytes < MaxBytesPerTick && clock.nsecsElapsed() < MaxServiceTime; ++handled) {
        if (enet_host_check_events(host, &event) <= 0) {
            if (!socketMayHoldMore)
                break;
            const enet_uint32 received = host->totalReceivedPackets;
            const int found = enet_host_service(host, &event, 0);
            capResendWaits();
            socketMayHoldMore = host->totalReceivedPackets - received >= ReadsPerService;
            if (found <= 0)
                break;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            bytes += static_cast<qint64>(event.packet->dataLength);
        processClientUpdate(&event);
    }
    cutOffOverflowingPeers();

    dropSilentClients();
    const qint64 now = uptime.elapsed();
    for (PeerTraffic &peerTraffic : traffic)
        peerTraffic.log.flush(now);
}

bool Server::serviceHost()
{
    // ENet judges what is lost before it reads the socket: an update whose
    // acknowledgement has waited there since the last tick would go out
    // again. Its judgement waits until the socket has been read.
    const enet_uint32 now = enet_time_get();
    QVarLengthArray<ENetPeer *, 8> judged;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands)
            || ENET_TIME_LESS(now, peer->nextTimeout))
            continue;
        peer->nextTimeout = now + ReadBeforeJudging;
        judged.append(peer);
    }
    enet_host_service(host, nullptr, 0);
    // What is still unacknowledged after the read sets the deadline again;
    // what is overdue was lost and goes out again now.
    bool lost = false;
    for (ENetPeer *peer : judged) {
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands))
            continue;
        const auto *oldest
            = reinterpret_cast<const ENetOutgoingCommand *>(enet_list_front(&peer->sentReliableCommands));
        peer->nextTimeout = oldest->sentTime + oldest->roundTripTimeout;
        lost = lost || !ENET_TIME_LESS(now, peer->nextTimeout);
    }
    if (!judged.isEmpty())
        enet_host_service(host, nullptr, 0);
    capResendWaits();
    return lost;
}

void Server::capResendWaits()
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands))
            continue;
        bool capped = false;
        for (ENetListIterator node = enet_list_begin(&peer->sentReliableCommands);
             node != enet_list_end(&peer->sentReliableCommands); node = enet_list_next(node)) {
            auto *command = reinterpret_cast<ENetOutgoingCommand *>(node);
            if (command->roundTripTimeout > MaxResendWait) {
                command->roundTripTimeout = MaxResendWait;
                capped = true;
            }
        }
        const auto *oldest
            = reinterpret_cast<const ENetOutgoingCommand *>(enet_list_front(&peer->sentReliableCommands));
        const enet_uint32 due = oldest->sentTime + oldest->roundTripTimeout;
        if (capped && ENET_TIME_LESS(due, peer->nextTimeout))
            peer->nextTimeout = due;
    }
}

void Server::followLosses(bool lost)
{
    if (!arrivals || seating)
        return;
    // A clean link has acknowledged the last update by the next tick. Once a
    // packet is lost, the socket and ENet's resend times wake the server
    // until the link has lost nothing for a while, so that a lossy link
    // keeps up with the ticks as it would with every arrival read at once.
    const qint64 now = uptime.elapsed();
    // ENet's own count of the resends since its last statistics, and its
    // running estimate of the link's loss, see the losses of every read.
    for (size_t i = 0; !lost && i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        lost = peer.state != ENET_PEER_STATE_DISCONNECTED && (peer.packetsLost > 0 || peer.packetLoss > 0);
    }
    if (lost)
        lastLoss = now;
    catchingUp = lastLoss >= 0 && now - lastLoss < LossyLinkWatch;
    arrivals->setEnabled(catchingUp);
    qint64 due = -1;
    const enet_uint32 enetNow = enet_time_get();
    for (size_t i = 0; catchingUp && i < host->peerCount; ++i) {
        const ENetPeer &peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer.sentReliableCommands))
            continue;
        const qint64 wait = ENET_TIME_LESS(peer.nextTimeout, enetNow) ? 0 : qint64(peer.nextTimeout - enetNow);
        if (due < 0 || wait < due)
            due = wait;
    }
    if (due >= 0)
        lookTimer->start(static_cast<int>(due));
    else
        lookTimer->stop();
}

void Server::cutOffOverflowingPeers()
{
    // ENet leaves the packets of a full queue unacknowledged, and the ones
    // after them then wait for them for good: such a peer would neither be
    // read nor judged again.
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED || peer->totalWaitingData < MaxWaitingDataPerPeer)
            continue;
        traffic[peer].limiter.reportOverflow();
        cutOff(peer);
    }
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
    // ENet hands out the peers of gone connections again.
    lobbyWatchers.remove(peer);
    // The game sends a few small updates a second whatever the link does.
    // ENet's throttle would shrink a lossy link's window of reliable data
    // in flight to one datagram, and its updates would fall further behind
    // with every loss; with neither acceleration nor deceleration it stays
    // as wide as ENet opens it. Only this side's sending is throttled, so
    // nothing needs to be told to the client.
    peer->packetThrottleAcceleration = 0;
    peer->packetThrottleDeceleration = 0;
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
    handshakes.expectFirstMessage(peer, uptime.elapsed(), connectGate.isResending(peer));
}

void Server::admit(ENetPeer *peer, const QByteArray &token, bool announced)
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
    if (seatsOpen && static_cast<unsigned>(clients.size()) < settings.maxPlayers - numBots())
        seatNewPlayer(peer, announced);
    else if (announced && static_cast<unsigned>(spectators.size()) < settings.maxSpectators)
        addSpectator(peer);
    else
        refuse(peer, DisconnectReason::NoSeatLeft);
}

void Server::seatNewPlayer(ENetPeer *peer, bool canRejoin)
{
    const Color color = freeSeat();
    takeSeat(peer, color);
    sendInit(peer, color, canRejoin);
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
    sendInit(peer, color, true);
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
    init.set_maxplayers(settings.maxPlayers);
    init.set_spectator(true);
    sendMessage(init, peer, host);
    sendSnapshot(peer);
    printLine(QStringLiteral("[Connect] New Spectator: address=%1, spectators=%2/%3")
                  .arg(peerAddress(peer->address))
                  .arg(spectators.size())
                  .arg(settings.maxSpectators));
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
                  .arg(settings.maxSpectators));
}

Color Server::freeSeat() const
{
    const QList<Color> taken = clients.values();
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
        const Color color = playerColors[seat];
        if (!taken.contains(color) && !botColors.contains(color))
            return color;
    }
    return Color::None;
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
        rejoins.revoke(color);
        sendMessage(init, peer, host);
        return;
    }
    const QByteArray token = rejoins.issue(color);
    if (!token.isEmpty()) {
        init.set_rejoin_token(token.constData(), static_cast<size_t>(token.size()));
        init.set_rejoin_seconds(settings.rejoinSeconds);
    }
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
    addRoundCount(update);
    sendMessage(update, peer, host);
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
    if (!host)
        return;
    const qint64 now = uptime.elapsed();
    const auto hasAnswered = [this](const ENetPeer *peer) { return connectGate.isAnswering(peer); };
    for (ENetPeer *peer : handshakes.overdue(host, now, hasAnswered)) {
        metrics.handshakeTimedOut();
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
        // ENet hands out the peers of gone connections again: a new
        // connection starts with a clean record.
        traffic.remove(event->peer);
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
        if (traffic.contains(event->peer))
            traffic.take(event->peer).log.finish(uptime.elapsed());
        break;
    default:
        break;
    }
}

void Server::clientMessage(ENetPeer *peer, const QByteArray &payload)
{
    // Every peer is held to the same limits, seated or not: what a watcher
    // or a stranger sends costs the server as much as a player's keys.
    PeerTraffic &peerTraffic = traffic[peer];
    const qint64 now = uptime.elapsed();
    switch (peerTraffic.limiter.admit(now, payload.size())) {
    case PeerRateLimiter::Verdict::Handle:
        break;
    case PeerRateLimiter::Verdict::Drop:
        metrics.messageDropped();
        return;
    case PeerRateLimiter::Verdict::CutOff:
        cutOff(peer);
        return;
    }
    if (handshakes.expectsFirstMessage(peer)) {
        receiveFirstMessage(peer, payload);
        return;
    }
    // Parsed in two steps so that a message lacking its field is only
    // reported by our own warning.
    ProtoBuf::ClientUpdate update;
    const bool valid = update.ParsePartialFromArray(payload.constData(), payload.size()) && update.IsInitialized();
    if (!valid)
        peerTraffic.limiter.reportInvalid();
    else if (takeLobbyRequest(peer, update))
        return;
    // Spectators' keys, like those of any peer without a seat, steer nothing.
    const auto seat = clients.constFind(peer);
    if (seat == clients.constEnd())
        return;
    if (!valid) {
        peerTraffic.log.warn(QStringLiteral("Invalid packet from client color= %1").arg(colorBits(seat.value())), now);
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
    if (update.has_name() && !seatNames.isNamed(colorIndex(color)))
        consumed.set_name(boundReceivedName(update.name()));
    emit inputConsumed(colorIndex(color), *serializeMessage(consumed));
    applyClientUpdate(color, consumed);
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
    seatNames.freeSeat(colorIndex(color));
    rejoins.release(color, uptime.elapsed());
    printLine(QStringLiteral("[Connect] Seat color=%1 is free again").arg(colorToString(color)));
}

void Server::cutOff(ENetPeer *peer)
{
    metrics.peerCutOff();
    PeerTraffic peerTraffic = traffic.take(peer);
    peerTraffic.log.finish(uptime.elapsed());
    const bool garbage = peerTraffic.limiter.abuse() == PeerRateLimiter::Abuse::Garbage;
    const QString sent = garbage ? QStringLiteral("only invalid messages") : QStringLiteral("too many messages");
    // ENet drops what it still holds of the peer and hands out nothing more.
    enet_peer_disconnect(peer, disconnectData(DisconnectReason::TooManyMessages));
    const auto seat = clients.constFind(peer);
    if (seat == clients.constEnd()) {
        printLine(QStringLiteral("[Connect] Client address=%1 sent %2 -> Disconnecting...")
                      .arg(peerAddress(peer->address), sent));
        if (spectators.contains(peer))
            dropSpectator(peer, QStringLiteral("cut off"));
        return;
    }
    const Color color = seat.value();
    clients.remove(peer);
    printLine(QStringLiteral("[Connect] Client color=%1 sent %2 -> Disconnecting...").arg(colorToString(color), sent));
    // A client cut off for what it sent gets no seat back.
    turnIntoBot(color, false);
}

void Server::receiveFirstMessage(ENetPeer *peer, const QByteArray &payload)
{
    handshakes.forget(peer);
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
    const bool namesChanged = seatNames.takeChanged();
    if (firstPacket || namesChanged) {
        for (const QString &name : seatNames.names())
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
    for (auto seat = clients.begin(); seat != clients.end();) {
        if (sendPacket(bytesFor(seat.key()), seat.key(), host)) {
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
        if (!sendPacket(bytesFor(peer), peer, host)) {
            dropSpectator(peer, QStringLiteral("unreachable"));
            enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
        }
    }

    if (settings.maxPlayers != numBots()) {
        lingering = false;
        return;
    }
    if (rejoins.awaitsRejoin()) {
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
    botColors << color;
    seatNames.setBot(colorIndex(color));
    if (!keepForRejoin) {
        rejoins.revoke(color);
    } else if (rejoins.release(color, uptime.elapsed())) {
        printLine(QStringLiteral("[Connect] Seat color=%1 kept %2 seconds for a rejoin")
                      .arg(colorToString(color))
                      .arg(settings.rejoinSeconds));
    }
    emit seatTurnedIntoBot(colorIndex(color));
}

void Server::giveSeatBack(Color color)
{
    if (!botColors.removeOne(color))
        return;
    seatNames.setPlayerBack(colorIndex(color));
    emit seatGivenBack(colorIndex(color));
}

bool Server::sayGoodbyes()
{
    const enet_uint32 now = enet_time_get();
    bool waiting = false;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        // A connection still being made holds no player, and one never
        // heard from would only let the wait run out. A player of a lossy
        // link may stay silent for seconds while it still lacks an update:
        // it answers only what reaches it, and ENet waits longer before each
        // new try. Once it has every update and its goodbye is on the way,
        // silence means it has gone with it.
        const auto heard = lastHeard().constFind(peer);
        const enet_uint32 silence = heard == lastHeard().constEnd() ? 0 : ENET_TIME_DIFFERENCE(now, heard.value());
        const enet_uint32 silenceAllowed = peer->state == ENET_PEER_STATE_CONNECTED ? GoodbyeSilence : SeatTimeout;
        if (heard == lastHeard().constEnd() || peer->state < ENET_PEER_STATE_CONNECTED || silence >= silenceAllowed) {
            enet_peer_disconnect_now(peer, disconnectData(closingReason));
            continue;
        }
        // ENet's goodbye drops what has not been acknowledged yet: it goes
        // to a peer only once every update it was sent has arrived.
        if (peer->state == ENET_PEER_STATE_CONNECTED && enet_list_empty(&peer->outgoingCommands)
            && enet_list_empty(&peer->sentReliableCommands))
            enet_peer_disconnect(peer, disconnectData(closingReason));
        waiting = true;
    }
    return waiting;
}

void Server::closeConnections()
{
    if (!host)
        return;
    if (announcer)
        announcer->leave();
    if (hosting)
        hosting->stop();
    // Every peer still heard from gets what is on its way and then its
    // goodbye, which it acknowledges: on a lossy link both may take ENet a
    // few tries, each after a longer wait.
    service.stopping();
    if (arrivals) {
        arrivals->setEnabled(false);
        lookTimer->stop();
    }
    ENetEvent event;
    QElapsedTimer clock;
    for (clock.start(); sayGoodbyes() && clock.elapsed() < goodbyeWait;) {
        // The goodbyes may take longer than the watchdog waits.
        service.feedWatchdog();
        const int found = enet_host_service(host, &event, GoodbyeSlice);
        capResendWaits();
        if (found <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            clients.remove(event.peer);
            spectators.removeOne(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    // Those that did not answer in time are told once, without waiting.
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect_now(&host->peers[i], disconnectData(closingReason));
    }
    clients.clear();
    spectators.clear();
    // The times go with the host: a later host's peers may lie where these were.
    for (size_t i = 0; i < host->peerCount; ++i)
        lastHeard().remove(&host->peers[i]);
    enet_host_destroy(host);
    host = nullptr;
}
