// SPDX-License-Identifier: GPL-3.0-or-later
#include "networksession.h"

#include "console.h"
#include "directoryannouncer.h"
#include "net/transport.h"
#include "servicenotifier.h"

#include <QElapsedTimer>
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
// How long after a lost packet arrivals and resend times wake the playing
// server between ticks, in ms.
constexpr qint64 LossyLinkWatch = 5000;
// The most datagrams ENet reads from the socket in one service of the host.
constexpr enet_uint32 ReadsPerService = 256;
// How long ENet's judgement of lost packets waits for the socket's read, in
// ms: longer than one service of the host takes.
constexpr enet_uint32 ReadBeforeJudging = 1000;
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

// Where the bind of the host failed and why.
QString hostFailure(const QHostAddress &bindAddress, unsigned port, bool addressUsable)
{
    if (!addressUsable) {
        return bindAddress.protocol() == QAbstractSocket::IPv6Protocol
            ? QStringLiteral("ENet listens on IPv4 addresses only")
            : QStringLiteral("the address is not usable");
    }
    // ENet keeps the reason to itself: the same bind, tried once more, tells it.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<quint16>(port));
    local.sin_addr.s_addr = htonl(bindAddress.toIPv4Address());
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    const int reason = errno;
    close(probe);
    return bound ? QStringLiteral("ENet could not set its socket up") : QString::fromLocal8Bit(std::strerror(reason));
}

// The earliest of the waits offered, in ms from now; -1 before any.
class EarliestDue
{
public:
    explicit EarliestDue(enet_uint32 now)
        : from(now)
    {
    }
    void consider(enet_uint32 when)
    {
        const qint64 wait = ENET_TIME_LESS(when, from) ? 0 : qint64(when - from);
        if (due < 0 || wait < due)
            due = wait;
    }
    qint64 due = -1;

private:
    enet_uint32 from;
};

} // namespace

NetworkSession::NetworkSession(QObject *parent)
    : QObject(parent)
    , handshakes(HandshakeLimit, FirstMessageLimit, ResentFirstMessageLimit)
{
    uptime.start();
}

NetworkSession::~NetworkSession()
{
    closeHost(DisconnectReason::Unspecified);
}

bool NetworkSession::open(const QHostAddress &bindAddress, unsigned port, size_t placedSlots, size_t poolSlots,
                          ConnectGate::PlacedTest isPlaced)
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    // ENet binds IPv4 only: an address it cannot resolve must fail here
    // rather than fall back to every address.
    const bool addressUsable = bindAddress == QHostAddress(QHostAddress::AnyIPv4)
        || enet_address_set_host(&address, bindAddress.toString().toLocal8Bit().constData()) == 0;
    if (addressUsable)
        enetHost = enet_host_create(&address, placedSlots + poolSlots, 1, 0, 0);
    if (!enetHost) {
        qCritical("An error occurred while trying to create an ENet server host on %s port %u: %s",
                  qPrintable(bindAddress.toString()), port, qPrintable(hostFailure(bindAddress, port, addressUsable)));
        return false;
    }
    connectGate.guard(enetHost, poolSlots, std::move(isPlaced));
    enetHost->intercept = noteArrival;
    limitIncomingData(enetHost);
    printLine(QStringLiteral("[Server] Listening on: %1").arg(addressOf(enetHost->address)));
    return true;
}

ENetHost *NetworkSession::host() const
{
    return enetHost;
}

qint64 NetworkSession::now() const
{
    return uptime.elapsed();
}

void NetworkSession::startWaking()
{
    // Nothing polls: the socket and the next deadline wake the game.
    arrivals = new QSocketNotifier(enetHost->socket, QSocketNotifier::Read, this);
    connect(arrivals, &QSocketNotifier::activated, this, &NetworkSession::woke);
    lookTimer = new QTimer(this);
    lookTimer->setSingleShot(true);
    connect(lookTimer, &QTimer::timeout, this, &NetworkSession::woke);
}

void NetworkSession::stopWaking()
{
    if (!arrivals)
        return;
    arrivals->setEnabled(false);
    lookTimer->stop();
}

void NetworkSession::wakeIn(int due)
{
    if (due < 0)
        lookTimer->stop();
    else
        lookTimer->start(due);
}

qint64 NetworkSession::nextDueIn(bool *watching) const
{
    EarliestDue earliest(enet_time_get());
    *watching = false;
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        const ENetPeer &peer = enetHost->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        *watching = true;
        // Resends, and the ping of a peer that has been quiet.
        if (!enet_list_empty(&peer.sentReliableCommands))
            earliest.consider(peer.nextTimeout);
        if (peer.state == ENET_PEER_STATE_CONNECTED)
            earliest.consider(peer.lastReceiveTime + peer.pingInterval);
    }
    return earliest.due;
}

bool NetworkSession::serviceHost()
{
    // ENet judges what is lost before it reads the socket: an update whose
    // acknowledgement has waited there since the last tick would go out
    // again. Its judgement waits until the socket has been read.
    const enet_uint32 now = enet_time_get();
    QVarLengthArray<ENetPeer *, 8> judged;
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        ENetPeer *peer = &enetHost->peers[i];
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands)
            || ENET_TIME_LESS(now, peer->nextTimeout))
            continue;
        peer->nextTimeout = now + ReadBeforeJudging;
        judged.append(peer);
    }
    enet_host_service(enetHost, nullptr, 0);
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
        enet_host_service(enetHost, nullptr, 0);
    capResendWaits();
    return lost;
}

void NetworkSession::capResendWaits()
{
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        ENetPeer *peer = &enetHost->peers[i];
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

void NetworkSession::followLosses(bool lost)
{
    if (!arrivals)
        return;
    // A clean link has acknowledged the last update by the next tick. Once a
    // packet is lost, the socket and ENet's resend times wake the server
    // until the link has lost nothing for a while, so that a lossy link
    // keeps up with the ticks as it would with every arrival read at once.
    const qint64 now = uptime.elapsed();
    // ENet's own count of the resends since its last statistics, and its
    // running estimate of the link's loss, see the losses of every read.
    for (size_t i = 0; !lost && i < enetHost->peerCount; ++i) {
        const ENetPeer &peer = enetHost->peers[i];
        lost = peer.state != ENET_PEER_STATE_DISCONNECTED && (peer.packetsLost > 0 || peer.packetLoss > 0);
    }
    if (lost)
        lastLoss = now;
    const bool catchingUp = lastLoss >= 0 && now - lastLoss < LossyLinkWatch;
    arrivals->setEnabled(catchingUp);
    EarliestDue earliest(enet_time_get());
    for (size_t i = 0; catchingUp && i < enetHost->peerCount; ++i) {
        const ENetPeer &peer = enetHost->peers[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && !enet_list_empty(&peer.sentReliableCommands))
            earliest.consider(peer.nextTimeout);
    }
    wakeIn(static_cast<int>(earliest.due));
}

void NetworkSession::handOut(const std::function<bool(ENetEvent *)> &handle)
{
    serviceHost();
    ENetEvent event;
    for (int handled = 0; handled < MaxEventsPerTick && enet_host_check_events(enetHost, &event) > 0; ++handled) {
        if (!handle(&event))
            break;
    }
}

void NetworkSession::read(const std::function<void(ENetEvent *)> &handle)
{
    const enet_uint32 receivedBefore = enetHost->totalReceivedPackets;
    followLosses(serviceHost());
    // ENet reads at most ReadsPerService datagrams at once: after fewer the
    // socket was empty.
    bool socketMayHoldMore = enetHost->totalReceivedPackets - receivedBefore >= ReadsPerService;

    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    ENetEvent event;
    for (int handled = 0;
         handled < MaxEventsPerTick && bytes < MaxBytesPerTick && clock.nsecsElapsed() < MaxServiceTime; ++handled) {
        if (enet_host_check_events(enetHost, &event) <= 0) {
            if (!socketMayHoldMore)
                break;
            const enet_uint32 received = enetHost->totalReceivedPackets;
            const int found = enet_host_service(enetHost, &event, 0);
            capResendWaits();
            socketMayHoldMore = enetHost->totalReceivedPackets - received >= ReadsPerService;
            if (found <= 0)
                break;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            bytes += static_cast<qint64>(event.packet->dataLength);
        handle(&event);
    }
}

QList<ENetPeer *> NetworkSession::overflowingPeers()
{
    // ENet leaves the packets of a full queue unacknowledged, and the ones
    // after them then wait for them for good: such a peer would neither be
    // read nor judged again.
    QList<ENetPeer *> overflowing;
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        ENetPeer *peer = &enetHost->peers[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED || peer->totalWaitingData < MaxWaitingDataPerPeer)
            continue;
        traffic[peer].limiter.reportOverflow();
        overflowing << peer;
    }
    return overflowing;
}

void NetworkSession::flushLogs()
{
    const qint64 now = uptime.elapsed();
    for (PeerTraffic &peerTraffic : traffic)
        peerTraffic.log.flush(now);
}

void NetworkSession::startTraffic(ENetPeer *peer)
{
    traffic[peer] = PeerTraffic();
}

void NetworkSession::forgetTraffic(ENetPeer *peer)
{
    traffic.remove(peer);
}

PeerRateLimiter::Verdict NetworkSession::admitMessage(ENetPeer *peer, int size)
{
    // Every peer is held to the same limits, seated or not: what a watcher
    // or a stranger sends costs the server as much as a player's keys.
    return traffic[peer].limiter.admit(uptime.elapsed(), size);
}

void NetworkSession::reportInvalid(ENetPeer *peer)
{
    traffic[peer].limiter.reportInvalid();
}

void NetworkSession::warn(ENetPeer *peer, const QString &message)
{
    traffic[peer].log.warn(message, uptime.elapsed());
}

bool NetworkSession::hasTraffic(const ENetPeer *peer) const
{
    return traffic.contains(const_cast<ENetPeer *>(peer));
}

PeerRateLimiter::Abuse NetworkSession::endTraffic(ENetPeer *peer)
{
    PeerTraffic peerTraffic = traffic.take(peer);
    peerTraffic.log.finish(uptime.elapsed());
    return peerTraffic.limiter.abuse();
}

void NetworkSession::expectFirstMessage(ENetPeer *peer)
{
    handshakes.expectFirstMessage(peer, uptime.elapsed(), connectGate.isResending(peer));
}

bool NetworkSession::expectsFirstMessage(ENetPeer *peer) const
{
    return handshakes.expectsFirstMessage(peer);
}

void NetworkSession::forgetHandshake(ENetPeer *peer)
{
    handshakes.forget(peer);
}

void NetworkSession::expectToLeave(ENetPeer *peer)
{
    handshakes.expectToLeave(peer, uptime.elapsed());
}

int NetworkSession::dropOverdueHandshakes()
{
    if (!enetHost)
        return 0;
    const auto hasAnswered = [this](const ENetPeer *peer) { return connectGate.isAnswering(peer); };
    const QList<ENetPeer *> overdue = handshakes.overdue(enetHost, uptime.elapsed(), hasAnswered);
    for (ENetPeer *peer : overdue) {
        printLine(QStringLiteral("[Connect] Dropped: handshake not finished in time, address=%1")
                      .arg(addressOf(peer->address)));
        enet_peer_disconnect_now(peer, disconnectData(DisconnectReason::Unspecified));
    }
    return overdue.size();
}

void NetworkSession::openThrottle(ENetPeer *peer)
{
    // ENet's throttle would shrink a lossy link's window of reliable data
    // in flight to one datagram, and its updates would fall further behind
    // with every loss; with neither acceleration nor deceleration it stays
    // as wide as ENet opens it. Only this side's sending is throttled, so
    // nothing needs to be told to the client.
    peer->packetThrottleAcceleration = 0;
    peer->packetThrottleDeceleration = 0;
}

void NetworkSession::watchSeat(ENetPeer *peer)
{
    lastHeard().insert(peer, enet_time_get());
    enet_peer_timeout(peer, 0, LossyLinkTimeout, LossyLinkTimeout);
}

void NetworkSession::watchSpectator(ENetPeer *peer)
{
    enet_peer_timeout(peer, 0, LossyLinkTimeout, LossyLinkTimeout);
}

bool NetworkSession::hasGoneSilent(const ENetPeer *peer) const
{
    const auto heard = lastHeard().constFind(peer);
    return heard != lastHeard().constEnd() && ENET_TIME_DIFFERENCE(enet_time_get(), heard.value()) >= SeatTimeout;
}

bool NetworkSession::sayGoodbyes(DisconnectReason reason)
{
    const enet_uint32 now = enet_time_get();
    bool waiting = false;
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        ENetPeer *peer = &enetHost->peers[i];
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
            enet_peer_disconnect_now(peer, disconnectData(reason));
            continue;
        }
        // ENet's goodbye drops what has not been acknowledged yet: it goes
        // to a peer only once every update it was sent has arrived.
        if (peer->state == ENET_PEER_STATE_CONNECTED && enet_list_empty(&peer->outgoingCommands)
            && enet_list_empty(&peer->sentReliableCommands))
            enet_peer_disconnect(peer, disconnectData(reason));
        waiting = true;
    }
    return waiting;
}

void NetworkSession::sayGoodbye(DisconnectReason reason, ServiceNotifier &service)
{
    if (!enetHost)
        return;
    stopWaking();
    // Every peer still heard from gets what is on its way and then its
    // goodbye, which it acknowledges: on a lossy link both may take ENet a
    // few tries, each after a longer wait.
    ENetEvent event;
    QElapsedTimer clock;
    for (clock.start(); sayGoodbyes(reason) && clock.elapsed() < GoodbyeWait;) {
        // The goodbyes may take longer than the watchdog waits.
        service.feedWatchdog();
        const int found = enet_host_service(enetHost, &event, GoodbyeSlice);
        capResendWaits();
        if (found > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    closeHost(reason);
}

void NetworkSession::closeHost(DisconnectReason reason)
{
    if (!enetHost)
        return;
    // Those that did not answer in time are told once, without waiting.
    for (size_t i = 0; i < enetHost->peerCount; ++i) {
        if (enetHost->peers[i].state != ENET_PEER_STATE_DISCONNECTED)
            enet_peer_disconnect_now(&enetHost->peers[i], disconnectData(reason));
    }
    // The times go with the host: a later host's peers may lie where these were.
    for (size_t i = 0; i < enetHost->peerCount; ++i)
        lastHeard().remove(&enetHost->peers[i]);
    delete arrivals;
    arrivals = nullptr;
    delete lookTimer;
    lookTimer = nullptr;
    enet_host_destroy(enetHost);
    enetHost = nullptr;
}

QString NetworkSession::addressOf(const ENetAddress &address)
{
    char text[AddressBufferSize] = {};
    enet_address_get_host_ip(&address, text, sizeof text);
    return QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(text)).arg(address.port);
}
