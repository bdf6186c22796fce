// SPDX-License-Identifier: GPL-3.0-or-later
#include "handshakewatch.h"

HandshakeWatch::HandshakeWatch(qint64 timeLimit)
    : HandshakeWatch(timeLimit, timeLimit)
{
}

HandshakeWatch::HandshakeWatch(qint64 timeLimit, qint64 resendLimit)
    : HandshakeWatch(timeLimit, timeLimit, resendLimit)
{
}

HandshakeWatch::HandshakeWatch(qint64 timeLimit, qint64 messageLimit, qint64 resendLimit)
    : limit(timeLimit)
    , firstMessageLimit(messageLimit)
    , resentLimit(resendLimit)
{
}

void HandshakeWatch::expectFirstMessage(ENetPeer *peer, qint64 now, bool resent)
{
    waiting.insert(peer, Entry{Wait::FirstMessage, now, resent ? resentLimit : firstMessageLimit});
}

bool HandshakeWatch::expectsFirstMessage(ENetPeer *peer) const
{
    const auto entry = waiting.constFind(peer);
    return entry != waiting.constEnd() && entry->wait == Wait::FirstMessage;
}

void HandshakeWatch::expectToLeave(ENetPeer *peer, qint64 now)
{
    waiting.insert(peer, Entry{Wait::Leave, now, limit});
}

void HandshakeWatch::forget(ENetPeer *peer)
{
    waiting.remove(peer);
}

QList<ENetPeer *> HandshakeWatch::overdue(ENetHost *host, qint64 now, const AnswerTest &hasAnswered)
{
    QList<ENetPeer *> late;
    for (auto entry = waiting.begin(); entry != waiting.end();) {
        if (now - entry->since >= entry->limit) {
            late << entry.key();
            entry = waiting.erase(entry);
        } else {
            ++entry;
        }
    }

    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer *peer = &host->peers[i];
        if (!isConnecting(*peer)) {
            connecting.remove(peer);
            continue;
        }
        const auto known = connecting.find(peer);
        if (known == connecting.end() || known->connectID != peer->connectID) {
            connecting.insert(peer, Connecting{peer->connectID, now});
        } else if (now - known->since >= limit && !(hasAnswered && hasAnswered(peer))) {
            connecting.erase(known);
            late << peer;
        }
    }
    return late;
}

bool HandshakeWatch::isConnecting(const ENetPeer &peer)
{
    return peer.state >= ENET_PEER_STATE_CONNECTING && peer.state <= ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}
