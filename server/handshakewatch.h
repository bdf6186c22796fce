// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HANDSHAKEWATCH_H
#define HANDSHAKEWATCH_H

#include <QHash>
#include <QList>

#include <enet/enet.h>

#include <functional>

// Keeps connections from holding a peer slot of the host without ever
// becoming a player or spectator: an ENet handshake that never completes,
// a client that announced a first message and never sends a valid one, and
// a refused client that does not leave. Each gets the same few seconds.
// Times are milliseconds of one clock chosen by the caller.
class HandshakeWatch
{
public:
    explicit HandshakeWatch(qint64 timeLimit);
    // A first message that is being resent gets resendLimit.
    HandshakeWatch(qint64 timeLimit, qint64 resendLimit);
    // A first message gets messageLimit, and resendLimit when it is being
    // resent.
    HandshakeWatch(qint64 timeLimit, qint64 messageLimit, qint64 resendLimit);

    // The peer connected and must send its first message; resent tells
    // that its client is already resending one.
    void expectFirstMessage(ENetPeer *peer, qint64 now, bool resent = false);
    bool expectsFirstMessage(ENetPeer *peer) const;
    // The peer was told to go and must be gone in time.
    void expectToLeave(ENetPeer *peer, qint64 now);
    // The peer is seated or gone.
    void forget(ENetPeer *peer);

    // Whether the client of an unfinished connect exchange has answered.
    using AnswerTest = std::function<bool(const ENetPeer *)>;

    // The peers that have overrun the limit, either waited for here or
    // still in the middle of the host's connect exchange. A connect exchange
    // whose client has answered is left to ENet's own resends and time-out,
    // which a lossy link needs. Each is reported once; the caller drops it.
    QList<ENetPeer *> overdue(ENetHost *host, qint64 now, const AnswerTest &hasAnswered = AnswerTest());

private:
    enum class Wait {
        FirstMessage,
        Leave
    };
    struct Entry {
        Wait wait;
        qint64 since;
        qint64 limit;
    };
    // A peer slot can be reused by a new connection between two looks, so
    // an unfinished connect is known by the slot and its connect id.
    struct Connecting {
        enet_uint32 connectID;
        qint64 since;
    };

    static bool isConnecting(const ENetPeer &peer);

    qint64 limit;
    qint64 firstMessageLimit;
    qint64 resentLimit;
    QHash<ENetPeer *, Entry> waiting;
    QHash<ENetPeer *, Connecting> connecting;
};

#endif // HANDSHAKEWATCH_H
