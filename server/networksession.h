// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NETWORKSESSION_H
#define NETWORKSESSION_H

#include "connectgate.h"
#include "handshakewatch.h"
#include "net/disconnectreason.h"
#include "peerratelimiter.h"
#include "ratelimitedlog.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>

#include <enet/enet.h>

#include <functional>

class QSocketNotifier;
class ServiceNotifier;
class QTimer;

// A connection has this long to finish its handshake, and a refused client
// to leave, in ms.
constexpr int HandshakeLimit = 4000;
// A connected client has this long to send its first message, in ms. On a
// lossy link ENet resends a message 0.5, 1.5, 3.5 and 7.5 s after its first
// try: at 30 % loss four tries in a row are lost for about one client in a
// hundred and twenty, five for one in four hundred.
constexpr int FirstMessageLimit = 8000;
// A first message that came before the connection stood was refused by
// ENet; its client resends it after doubling waits (0.5, 1.5, 3.5, 7.5, 15.5
// and 31.5 s after the first try, then gives up), which a lossy link may
// need to the last, in ms.
constexpr int ResentFirstMessageLimit = 32000;

// At the end the session waits at most this long, in ms, for the peers it
// still hears from to acknowledge what they were sent and its goodbye. At
// 30 % loss either way a packet takes ENet seven tries or more about once
// in a hundred, and the seventh goes out almost 10 s after the first.
constexpr int GoodbyeWait = 20000;

// What the session keeps about one peer's traffic.
struct PeerTraffic {
    PeerRateLimiter limiter;
    RateLimitedLog log;
};

// The game's ENet host and the rules of its traffic: it opens the host,
// reads and sends without waiting, holds every peer to its rate limits and
// its handshake to its time, tells which seated peers have gone silent, and
// says the goodbye at the end. What the peers say is the game's business:
// their events are handed to it.
class NetworkSession : public QObject
{
    Q_OBJECT

public:
    explicit NetworkSession(QObject *parent = nullptr);
    ~NetworkSession() override;

    // Opens the host on the address and port, with a slot for each placed
    // connection and a pool of poolSlots for the others; isPlaced tells the
    // placed peers. False, and reported, when the host could not be created.
    bool open(const QHostAddress &bindAddress, unsigned port, size_t placedSlots, size_t poolSlots,
              ConnectGate::PlacedTest isPlaced);
    // The open host; none before open() and after the goodbye.
    ENetHost *host() const;
    // The clock of the traffic limits and the handshakes, in ms.
    qint64 now() const;

    // From now on arrivals on the socket and the timer of wakeIn() emit
    // woke(); nothing polls.
    void startWaking();
    // Arrivals wake nobody, and the timer stops.
    void stopWaking();
    // Wakes the game in due ms; -1 leaves only arrivals to wake it.
    void wakeIn(int due);
    // In how many ms ENet has a resend or a ping due, -1 when none; watching
    // tells whether any connection is still open.
    qint64 nextDueIn(bool *watching) const;

    // Reads the socket and sends what is due without waiting, the
    // acknowledgements read before ENet takes their packets for lost. True
    // when a packet was lost: still unacknowledged after its resend time.
    bool serviceHost();
    // Bounds ENet's growing waits before a resend (MaxResendWait).
    void capResendWaits();
    // Wakes the game between ticks for a while after a loss.
    void followLosses(bool lost);
    // Reads the socket and hands the events it brought to handle, until
    // handle returns false.
    void handOut(const std::function<bool(ENetEvent *)> &handle);
    // Hands what the host received to handle, within a fixed budget per
    // tick.
    void read(const std::function<void(ENetEvent *)> &handle);
    // The traffic logs tell what they held back.
    void flushLogs();
    // The peers that sent more than ENet holds for a peer unread; their
    // limiters are told.
    QList<ENetPeer *> overflowingPeers();

    // A clean traffic record for a new connection or seat.
    void startTraffic(ENetPeer *peer);
    // ENet hands out the peers of gone connections again: a new connection
    // starts with a clean record.
    void forgetTraffic(ENetPeer *peer);
    // Whether a message of size bytes is handled, dropped, or ends the peer.
    PeerRateLimiter::Verdict admitMessage(ENetPeer *peer, int size);
    void reportInvalid(ENetPeer *peer);
    void warn(ENetPeer *peer, const QString &message);
    bool hasTraffic(const ENetPeer *peer) const;
    // The peer's record ends, and its log tells what it held back. The
    // abuse that ended it, if any.
    PeerRateLimiter::Abuse endTraffic(ENetPeer *peer);

    // The peer has connected and is to send its first message in time.
    void expectFirstMessage(ENetPeer *peer);
    bool expectsFirstMessage(ENetPeer *peer) const;
    void forgetHandshake(ENetPeer *peer);
    // The refused peer is to leave in time.
    void expectToLeave(ENetPeer *peer);
    // Drops the connections whose handshake has overrun its time. How many.
    int dropOverdueHandshakes();

    // The game sends a few small updates a second whatever the link does:
    // the peer's sending window stays as wide as ENet opens it.
    static void openThrottle(ENetPeer *peer);
    // A seated peer is heard from now on and taken for gone after
    // SeatTimeout of silence; ENet's own time-out is long.
    void watchSeat(ENetPeer *peer);
    // A spectator that vanishes frees its place as ENet finds out.
    static void watchSpectator(ENetPeer *peer);
    // Whether nothing at all has arrived from the seated peer for too long.
    bool hasGoneSilent(const ENetPeer *peer) const;

    // Tells every peer still heard from goodbye with reason once it has
    // what it was sent, and waits for the goodbyes to be acknowledged, at
    // most GoodbyeWait, feeding the service's watchdog.
    // Then the host closes.
    void sayGoodbye(DisconnectReason reason, ServiceNotifier &service);

    static QString addressOf(const ENetAddress &address);

signals:
    void woke();

private:
    // Tells each peer that has acknowledged all it was sent goodbye, and
    // lets the peers that have gone silent go at once. True while a peer is
    // still waiting for its goodbye or has not acknowledged it.
    bool sayGoodbyes(DisconnectReason reason);
    void closeHost(DisconnectReason reason);

    ENetHost *enetHost = nullptr;
    ConnectGate connectGate;
    HandshakeWatch handshakes;
    QMap<ENetPeer *, PeerTraffic> traffic;
    QElapsedTimer uptime;

    QSocketNotifier *arrivals = nullptr;
    QTimer *lookTimer = nullptr;
    // When a packet was last lost, on the uptime clock; -1 before any.
    qint64 lastLoss = -1;
};

#endif // NETWORKSESSION_H
