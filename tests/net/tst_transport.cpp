// SPDX-License-Identifier: GPL-3.0-or-later
#include "chompo.pb.h"
#include "model/map.h"
#include "net/mapcodec.h"
#include "net/transport.h"

#include <QElapsedTimer>
#include <QtTest>

#include <enet/enet.h>

// Two ENet hosts in one process, the way the server and a client talk.
class TransportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void initReachesClientWithoutSenderPolling();
    void clientUpdateReachesServer();
    void fullGridSurvivesRoundTrip();
    void oneEncodingServesSeveralSends();
    void sendToDisconnectedPeerFails();

private:
    // Services both hosts until `host` reports an event of `type`.
    bool waitForEvent(ENetHost *host, ENetEventType type, ENetEvent *event, bool serviceOther = true);
    template <typename Message> bool receive(ENetHost *host, Message &message, bool serviceOther = true);

    ENetHost *serverHost = nullptr;
    ENetHost *clientHost = nullptr;
    ENetPeer *serverSidePeer = nullptr;
    ENetPeer *clientSidePeer = nullptr;
};

void TransportTest::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
}

void TransportTest::cleanupTestCase()
{
    enet_deinitialize();
}

void TransportTest::init()
{
    ENetAddress address;
    QCOMPARE(enet_address_set_host(&address, "127.0.0.1"), 0);
    // Port 0: the system picks a free one, which the host then names.
    address.port = 0;
    serverHost = enet_host_create(&address, 1, 1, 0, 0);
    QVERIFY(serverHost);
    address.port = serverHost->address.port;
    clientHost = enet_host_create(nullptr, 1, 1, 0, 0);
    QVERIFY(clientHost);
    clientSidePeer = enet_host_connect(clientHost, &address, 1, 0);
    QVERIFY(clientSidePeer);

    // Both sides report the connection; neither event may be dropped.
    bool clientConnected = false;
    QElapsedTimer clock;
    clock.start();
    while ((!serverSidePeer || !clientConnected) && clock.elapsed() < 3000) {
        ENetEvent event;
        if (enet_host_service(serverHost, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            serverSidePeer = event.peer;
        if (enet_host_service(clientHost, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            clientConnected = true;
    }
    QVERIFY(serverSidePeer);
    QVERIFY(clientConnected);
}

void TransportTest::cleanup()
{
    enet_host_destroy(clientHost);
    enet_host_destroy(serverHost);
    clientHost = serverHost = nullptr;
    clientSidePeer = serverSidePeer = nullptr;
}

bool TransportTest::waitForEvent(ENetHost *host, ENetEventType type, ENetEvent *event, bool serviceOther)
{
    ENetHost *other = host == serverHost ? clientHost : serverHost;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        if (serviceOther) {
            ENetEvent ignored;
            while (enet_host_service(other, &ignored, 0) > 0) {
                if (ignored.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(ignored.packet);
            }
        }
        if (enet_host_service(host, event, 5) > 0) {
            if (event->type == type)
                return true;
            if (event->type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event->packet);
        }
    }
    return false;
}

// Receives one packet the way both programs do: copy, destroy, parse.
template <typename Message> bool TransportTest::receive(ENetHost *host, Message &message, bool serviceOther)
{
    ENetEvent event;
    if (!waitForEvent(host, ENET_EVENT_TYPE_RECEIVE, &event, serviceOther))
        return false;
    const bool onChannelZero = event.channelID == 0;
    const bool reliable = event.packet->flags & ENET_PACKET_FLAG_RELIABLE;
    const SharedBytes payload = packetPayload(event.packet);
    enet_packet_destroy(event.packet);
    return onChannelZero && reliable && message.ParseFromArray(payload->constData(), payload->size());
}

// The send flushes at once, so the packet arrives although the sending host
// is never serviced again.
void TransportTest::initReachesClientWithoutSenderPolling()
{
    ProtoBuf::Init sent;
    sent.set_color(4);
    sent.set_maxplayers(3);
    QVERIFY(sendMessage(sent, serverSidePeer, serverHost));

    ProtoBuf::Init received;
    QVERIFY(receive(clientHost, received, false));
    QCOMPARE(received.color(), 4u);
    QCOMPARE(received.maxplayers(), 3u);
}

void TransportTest::clientUpdateReachesServer()
{
    ProtoBuf::ClientUpdate sent;
    sent.set_new_direction(0x2000);
    QVERIFY(sendMessage(sent, clientSidePeer, clientHost));

    ProtoBuf::ClientUpdate received;
    QVERIFY(receive(serverHost, received));
    QCOMPARE(received.new_direction(), 0x2000u);
}

void TransportTest::fullGridSurvivesRoundTrip()
{
    Map sentMap;
    for (int x = 0; x < MapWidth; ++x)
        for (int y = 0; y < MapHeight; ++y)
            sentMap[x][y] = quint32((x * MapHeight + y) * 7919u % 0x400);
    ProtoBuf::MapUpdate sent;
    writeMapToUpdate(sentMap, sent);
    for (quint32 points : {120u, 0u, 3400u})
        sent.add_round_points(points);
    for (quint32 points : {1520u, 100u, 3400u})
        sent.add_game_points(points);
    for (quint32 color : {2u, 1u, 4u, 2u})
        sent.add_eating_order(color);
    QVERIFY(sendMessage(sent, serverSidePeer, serverHost));

    ProtoBuf::MapUpdate received;
    QVERIFY(receive(clientHost, received));
    Map receivedMap;
    QVERIFY(readMapFromUpdate(received, receivedMap));
    for (int x = 0; x < MapWidth; ++x)
        for (int y = 0; y < MapHeight; ++y)
            QCOMPARE(receivedMap[x][y], sentMap[x][y]);

    QCOMPARE(received.round_points_size(), 3);
    QCOMPARE(received.round_points(2), 3400u);
    QCOMPARE(received.game_points(0), 1520u);
    QCOMPARE(received.eating_order_size(), 4);
    QCOMPARE(received.eating_order(2), 4u);
}

// A broadcast encodes once and sends the same bytes to every peer.
void TransportTest::oneEncodingServesSeveralSends()
{
    ProtoBuf::MapUpdate update;
    update.add_field(0x21);
    update.add_round_points(10);
    const SharedBytes bytes = serializeMessage(update);
    QVERIFY(sendPacket(*bytes, serverSidePeer, serverHost));
    QVERIFY(sendPacket(*bytes, serverSidePeer, serverHost));

    for (int i = 0; i < 2; ++i) {
        ProtoBuf::MapUpdate received;
        QVERIFY(receive(clientHost, received));
        QCOMPARE(received.field(0), 0x21u);
        QCOMPARE(received.round_points(0), 10u);
    }
}

void TransportTest::sendToDisconnectedPeerFails()
{
    enet_peer_reset(serverSidePeer);
    ProtoBuf::Init message;
    message.set_color(1);
    message.set_maxplayers(1);
    QVERIFY(!sendMessage(message, serverSidePeer, serverHost));
    QVERIFY(!sendPacket(*serializeMessage(message), serverSidePeer, serverHost));
}

QTEST_GUILESS_MAIN(TransportTest)
#include "tst_transport.moc"
