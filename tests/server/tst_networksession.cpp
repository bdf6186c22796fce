// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/transport.h"
#include "networksession.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// A player's machine: an ENet host of one peer.
struct Player {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;

    void serve()
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
};

ENetPeer *connectedPeer(ENetHost *host)
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED)
            return &host->peers[i];
    }
    return nullptr;
}

} // namespace

class TestNetworkSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void peerThatSendsMoreThanIsReadOverflows();

private:
    // Opens a session on loopback and connects player to it.
    bool connectPlayer(NetworkSession &session, Player &player);
};

void TestNetworkSession::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
}

void TestNetworkSession::cleanupTestCase()
{
    enet_deinitialize();
}

bool TestNetworkSession::connectPlayer(NetworkSession &session, Player &player)
{
    if (!session.open(QHostAddress::LocalHost, 0, 1, 1, [](const ENetPeer *) { return false; }))
        return false;
    player.host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!player.host)
        return false;
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = session.host()->address.port;
    player.peer = enet_host_connect(player.host, &address, 1, 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000
           && !(connectedPeer(session.host()) && player.peer->state == ENET_PEER_STATE_CONNECTED)) {
        player.serve();
        session.handOut([](ENetEvent *) { return true; });
        QTest::qWait(5);
    }
    return connectedPeer(session.host()) && player.peer->state == ENET_PEER_STATE_CONNECTED;
}

void TestNetworkSession::peerThatSendsMoreThanIsReadOverflows()
{
    NetworkSession session;
    Player player;
    QVERIFY(connectPlayer(session, player));
    ENetPeer *peer = connectedPeer(session.host());
    session.startTraffic(peer);
    QVERIFY(session.overflowingPeers().isEmpty());
    // Read by ENet, never handed to the game: twice what the rate limit
    // lets a peer send in a second, and more.
    const QByteArray message(1000, 'x');
    QElapsedTimer clock;
    clock.start();
    QList<ENetPeer *> overflowing;
    while (overflowing.isEmpty() && clock.elapsed() < 3000) {
        sendPacket(message, player.peer, player.host);
        player.serve();
        session.serviceHost();
        overflowing = session.overflowingPeers();
    }
    QCOMPARE(overflowing, QList<ENetPeer *>{peer});
    QCOMPARE(session.endTraffic(peer), PeerRateLimiter::Abuse::Flooding);
    enet_host_destroy(player.host);
}

QTEST_GUILESS_MAIN(TestNetworkSession)
#include "tst_networksession.moc"
