// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMESESSION_H
#define GAMESESSION_H

#include "chompo.pb.h"
#include "gameending.h"
#include "net/compactupdate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <enet/enet.h>

class Clock;

// The client's ENet host and its one connection to a game server: the
// connect and the Init handshake, the silence of the server, and the seat's
// rejoin token with the tries to take the seat back after a lost
// connection. It never waits for the network except in the goodbye: its
// owner calls service() often (every few milliseconds while a connect is
// under way, every poll of the game otherwise), and each call takes what
// has arrived and judges the time-outs and the next try on the clock.
class GameSession : public QObject
{
    Q_OBJECT

public:
    // How long the connect waits for ENet's answer, and then for the Init.
    static constexpr qint64 ConnectWait = 3000;
    // Updates come every tick during play: a longer silence is shown.
    static constexpr qint64 InterruptionSilence = 1000;
    // The server gives a seat whose client was silent this long to a bot
    // and keeps it for a rejoin: when nothing at all, not even ENet's
    // acknowledgements and pings, came from the server for as long, the
    // old connection is no use any more.
    static constexpr qint64 SeatSilence = 3000;
    // After a lost connection, and after each try that got no answer, the
    // seat is tried again this much later, for as long as the server may
    // hold it: until it answers, or the owner connects elsewhere or leaves.
    static constexpr qint64 RejoinDelay = 2000;

    GameSession(const Clock &time, QObject *parent = nullptr);
    ~GameSession() override;

    // false when ENet could not create the client host; every connect fails then.
    bool hasHost() const;

    // Says goodbye to the current server, if any, and begins to connect
    // to another one. A returning client shows the token of its seat.
    void open(const QString &srv, uint gamePort);
    // A try now to take back the seat of the server this client lost, or
    // the try under way once the server answers it; false, doing nothing,
    // when it holds no such seat.
    bool rejoin();
    bool canRejoin() const;
    // The seat this client held on the server before it was started again:
    // rejoin() tries to take it back.
    void restoreSeat(const QString &srv, uint gamePort, const QByteArray &token);
    // The seat held now: its server, port and token, and how long the
    // server keeps it once the connection is gone; an empty token for none.
    QString seatServer() const;
    uint seatPort() const;
    QByteArray seatToken() const;
    uint seatHoldSeconds() const;
    // Ends the connection, the connect under way and the tries to rejoin;
    // a standing connection is closed gracefully, which waits up to 3 s
    // for the server's answer.
    void leave();

    // A connect is under way.
    bool isConnecting() const;
    // The server seated this client or lets it watch, and has not gone.
    bool isConnected() const;
    // Connected, connecting or trying to rejoin: service() has work.
    bool isActive() const;

    // Sent to the server while connected; dropped otherwise.
    void send(const google::protobuf::MessageLite &message);

public slots:
    void service();

signals:
    // The connect succeeded with this Init.
    void joined(const ProtoBuf::Init &init);
    // A connect that open() or rejoin() began failed; refusal says why
    // when the server said so.
    void failed(const QString &refusal);
    // The server refused one of the session's own tries to rejoin, saying
    // why: the tries end.
    void rejoinRefused(const QString &refusal);
    void updateReceived(const ProtoBuf::MapUpdate &update);
    // The connection ended without leave().
    void ended(GameEnding ending);
    // The updates of a game under way stopped coming, or came back.
    void interruptionChanged(bool interrupted);

private:
    enum class Phase {
        Idle,
        // Waiting for ENet's connect event.
        Connecting,
        // The first message is sent; waiting for the Init.
        Introducing,
        Connected,
    };

    // The seat a server gave this client, kept so that it can come back to
    // the same game when its connection is lost.
    struct RejoinTicket {
        QString server;
        uint port = 0;
        QByteArray token;
        uint holdSeconds = 0;
    };

    // The goodbye to a standing connection, then the connect; askedFor
    // when the owner waits for its outcome.
    void begin(const QString &srv, uint gamePort, bool askedFor);
    void sayGoodbye();
    void handle(ENetEvent &event);
    void introduce();
    void receiveInit(const ENetPacket *packet);
    void receiveUpdate(const ENetPacket *packet);
    void judgeSilence();
    void fail();
    // Without a goodbye: the connection is dead or never stood.
    void drop();
    // The connection is lost: tries to rejoin begin when the seat may be held.
    void lose();
    bool isUsable(const ProtoBuf::Init &init) const;
    static ENetHost *createHost();

    const Clock &clock;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    // A connection was given up while the server may still answer it.
    // Such late answers reach the host's one peer and would end the next
    // connect there, so the next connect gets a fresh host.
    bool lateAnswersDue = false;
    Phase phase = Phase::Idle;
    // When the current phase began, on the clock.
    qint64 phaseStarted = 0;
    // Where the connect under way goes.
    QString server;
    uint port = 0;
    RejoinTicket ticket;
    // Why the server refused the last connect, empty when it did not.
    QString refusal;
    // When the last message from the server came, on the clock.
    qint64 lastHeard = 0;
    // When the host last received anything, and its count of datagrams then.
    qint64 lastDatagram = 0;
    enet_uint32 datagramsSeen = 0;
    // An update has come: the server sends one every tick from now on.
    bool updatesFlow = false;
    bool interrupted = false;
    // Tries to rejoin go on; the next one begins at nextTry on the clock.
    bool rejoining = false;
    qint64 nextTry = 0;
    // The connect under way was asked for: its failure is told.
    bool asked = false;
    // The one message object into which every received update is parsed.
    ProtoBuf::MapUpdate updatePacket;
    CompactUpdateReader compactReader;
};

#endif // GAMESESSION_H
