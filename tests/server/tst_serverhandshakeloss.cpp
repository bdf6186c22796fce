// SPDX-License-Identifier: GPL-3.0-or-later
#include "chompo.pb.h"
#include "fixtures/lossynetwork.h"
#include "fixtures/serverprocess.h"
#include "net/handshake.h"
#include "net/transport.h"

#include <QElapsedTimer>
#include <QVector>
#include <QtTest>

#include <enet/enet.h>

namespace {

constexpr int LossPercent = 30;
constexpr int Joiners = 40;
// What a client waits for its Init at most: ENet's own resends take their
// time on such a link.
constexpr int JoinTimeout = 45000;

// One client that connects the newer way and sends its first message as
// soon as the connection stands, as the game's own client does.
struct Joiner {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool joined = false;
    bool dropped = false;
};

} // namespace

class TestServerHandshakeLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slowHandshakesComplete();
};

void TestServerHandshakeLoss::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerHandshakeLoss::cleanupTestCase()
{
    enet_deinitialize();
}

// On a link that loses every third packet or so, handshakes take several of
// ENet's resends: every client still gets its Init, and hardly any is
// dropped as not finished in time.
void TestServerHandshakeLoss::slowHandshakesComplete()
{
    const QString unavailable = LossyNetwork::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    // The server and the clients' sockets made from here on live in it.
    LossyNetwork network(QStringLiteral("handshake"));
    QVERIFY2(network.enter(), "could not enter a network namespace of the test's own");

    ServerProcess server;
    QVERIFY(server.start(
        {"--bind", "127.0.0.1", "--maxplayers", "1", "--rounds", "0", "--spectators", QString::number(Joiners)}));
    QVERIFY(network.loseOnPort(server.port(), LossPercent));

    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.port();
    QVector<Joiner> joiners(Joiners);
    for (Joiner &joiner : joiners) {
        joiner.host = enet_host_create(nullptr, 1, 1, 0, 0);
        QVERIFY(joiner.host);
        joiner.peer = enet_host_connect(joiner.host, &address, 1, ConnectData::SendsFirstMessage);
        QVERIFY(joiner.peer);
    }
    const auto resolved = [&joiners] {
        for (const Joiner &joiner : joiners) {
            if (!joiner.joined && !joiner.dropped)
                return false;
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    while (!resolved() && clock.elapsed() < JoinTimeout) {
        for (Joiner &joiner : joiners) {
            ENetEvent event;
            while (!joiner.dropped && !joiner.joined && enet_host_service(joiner.host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    ProtoBuf::ClientUpdate hello;
                    hello.set_new_direction(0);
                    sendMessage(hello, joiner.peer, joiner.host);
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ProtoBuf::Init init;
                    const SharedBytes payload = packetPayload(event.packet);
                    enet_packet_destroy(event.packet);
                    joiner.joined = joiner.joined || init.ParseFromArray(payload->constData(), payload->size());
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    joiner.dropped = !joiner.joined;
                }
            }
        }
        server.poll();
        QTest::qSleep(2);
    }
    int joined = 0;
    int ended = 0;
    for (Joiner &joiner : joiners) {
        joined += joiner.joined;
        ended += joiner.dropped;
        enet_host_destroy(joiner.host);
    }
    server.poll(100);
    const int overdue = server.linesStartingWith("[Connect] Dropped: handshake not finished in time").size();
    qInfo("%d %% loss: %d of %d clients joined within %lld ms, %d connections ended before their Init, %d of them "
          "dropped as not finished in time",
          LossPercent, joined, Joiners, clock.elapsed(), ended, overdue);
    // A first message has 8 s, five of ENet's tries: at this loss all five
    // are lost for about one client in four hundred, so one of the forty
    // may be dropped now and then, as designed, but no more.
    QVERIFY2(overdue <= 1, qPrintable(QString::number(overdue)));
    // At such a loss ENet's own handshake gives up now and then, after its
    // last resend; every other client got its Init.
    QCOMPARE(joined + ended, Joiners);
}

QTEST_MAIN(TestServerHandshakeLoss)
#include "tst_serverhandshakeloss.moc"
