// SPDX-License-Identifier: GPL-3.0-or-later
#include "handshakewatch.h"

#include <QtTest>

namespace {

constexpr qint64 Limit = 4000;

ENetHost *loopbackHost(size_t peers)
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    // The system picks a free port.
    address.port = 0;
    return enet_host_create(&address, peers, 1, 0, 0);
}

bool hasPeerIn(const ENetHost *host, ENetPeerState state)
{
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == state)
            return true;
    }
    return false;
}

// Services host until pred holds, at most a second.
template <typename Pred> bool serviceUntil(ENetHost *host, Pred pred)
{
    ENetEvent event;
    for (int i = 0; i < 100 && !pred(); ++i)
        enet_host_service(host, &event, 10);
    return pred();
}

} // namespace

class TestHandshakeWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void waitedForPeers_data();
    void waitedForPeers();
    void unfinishedConnectIsOverdueOnce();
    void finishedConnectIsLeftAlone();
    void resentFirstMessageWaitsLonger();
    void answeringConnectIsLeftToENet();

private:
    ENetHost *server = nullptr;
    ENetHost *client = nullptr;
    // Stand-ins: the waits only key on the peer.
    ENetPeer first{};
    ENetPeer second{};
};

void TestHandshakeWatch::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestHandshakeWatch::cleanupTestCase()
{
    enet_deinitialize();
}

void TestHandshakeWatch::init()
{
    server = loopbackHost(2);
    client = enet_host_create(nullptr, 1, 1, 0, 0);
    QVERIFY(server && client);
}

void TestHandshakeWatch::cleanup()
{
    enet_host_destroy(client);
    enet_host_destroy(server);
}

void TestHandshakeWatch::waitedForPeers_data()
{
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<bool>("forgotten");
    QTest::addColumn<qint64>("lookedAt");
    QTest::addColumn<bool>("overdue");

    QTest::newRow("first message, in time") << false << false << Limit - 1 << false;
    QTest::newRow("first message, late") << false << false << Limit << true;
    QTest::newRow("first message came") << false << true << Limit * 2 << false;
    QTest::newRow("refused, still there") << true << false << Limit << true;
    QTest::newRow("refused, gone") << true << true << Limit * 2 << false;
}

void TestHandshakeWatch::waitedForPeers()
{
    QFETCH(bool, leaving);
    QFETCH(bool, forgotten);
    QFETCH(qint64, lookedAt);
    QFETCH(bool, overdue);

    HandshakeWatch watch(Limit);
    if (leaving)
        watch.expectToLeave(&first, 0);
    else
        watch.expectFirstMessage(&first, 0);
    QCOMPARE(watch.expectsFirstMessage(&first), !leaving);
    QVERIFY(!watch.expectsFirstMessage(&second));
    if (forgotten)
        watch.forget(&first);

    const QList<ENetPeer *> expected = overdue ? QList<ENetPeer *>{&first} : QList<ENetPeer *>();
    QCOMPARE(watch.overdue(server, lookedAt), expected);
    // Reported once: the caller has dropped it.
    if (overdue)
        QCOMPARE(watch.overdue(server, lookedAt + Limit), QList<ENetPeer *>());
}

void TestHandshakeWatch::unfinishedConnectIsOverdueOnce()
{
    // The client asks and never answers the server's reply: the server's
    // peer slot stays in the middle of the connect exchange.
    ENetPeer *asking = enet_host_connect(client, &server->address, 1, 0);
    QVERIFY(asking);
    enet_host_flush(client);
    QVERIFY(serviceUntil(server, [this] { return hasPeerIn(server, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT); }));

    HandshakeWatch watch(Limit);
    QCOMPARE(watch.overdue(server, 1000), QList<ENetPeer *>());
    QCOMPARE(watch.overdue(server, 1000 + Limit - 1), QList<ENetPeer *>());
    const QList<ENetPeer *> late = watch.overdue(server, 1000 + Limit);
    QCOMPARE(late.size(), 1);
    QVERIFY(late.first() >= server->peers && late.first() < server->peers + server->peerCount);
    enet_peer_reset(late.first());
    QCOMPARE(watch.overdue(server, 1000 + 3 * Limit), QList<ENetPeer *>());
}

void TestHandshakeWatch::finishedConnectIsLeftAlone()
{
    ENetPeer *asking = enet_host_connect(client, &server->address, 1, 0);
    QVERIFY(asking);
    HandshakeWatch watch(Limit);
    watch.overdue(server, 0);
    // Both sides serviced in turn: the exchange completes.
    ENetEvent event;
    for (int i = 0; i < 100 && asking->state != ENET_PEER_STATE_CONNECTED; ++i) {
        enet_host_service(client, &event, 5);
        enet_host_service(server, &event, 5);
        watch.overdue(server, 1);
    }
    QCOMPARE(asking->state, ENET_PEER_STATE_CONNECTED);
    // The client's acknowledgement of the server's reply.
    enet_host_flush(client);
    QVERIFY(serviceUntil(server, [this] { return hasPeerIn(server, ENET_PEER_STATE_CONNECTED); }));
    QCOMPARE(watch.overdue(server, 10 * Limit), QList<ENetPeer *>());
}

// A first message that is being resent gets the longer limit, others the
// usual one.
void TestHandshakeWatch::resentFirstMessageWaitsLonger()
{
    HandshakeWatch watch(Limit, 8 * Limit);
    watch.expectFirstMessage(&first, 0, true);
    watch.expectFirstMessage(&second, 0);
    QCOMPARE(watch.overdue(server, Limit), QList<ENetPeer *>{&second});
    QCOMPARE(watch.overdue(server, 8 * Limit - 1), QList<ENetPeer *>());
    QCOMPARE(watch.overdue(server, 8 * Limit), QList<ENetPeer *>{&first});
}

// An unfinished connect exchange whose client has answered is no longer the
// watch's to drop; one that has not is dropped as before.
void TestHandshakeWatch::answeringConnectIsLeftToENet()
{
    ENetPeer *asking = enet_host_connect(client, &server->address, 1, 0);
    QVERIFY(asking);
    enet_host_flush(client);
    QVERIFY(serviceUntil(server, [this] { return hasPeerIn(server, ENET_PEER_STATE_ACKNOWLEDGING_CONNECT); }));

    HandshakeWatch watch(Limit);
    bool answered = true;
    const HandshakeWatch::AnswerTest hasAnswered = [&answered](const ENetPeer *) { return answered; };
    QCOMPARE(watch.overdue(server, 0, hasAnswered), QList<ENetPeer *>());
    QCOMPARE(watch.overdue(server, 3 * Limit, hasAnswered), QList<ENetPeer *>());
    answered = false;
    QCOMPARE(watch.overdue(server, 3 * Limit, hasAnswered).size(), 1);
}

QTEST_GUILESS_MAIN(TestHandshakeWatch)
#include "tst_handshakewatch.moc"
