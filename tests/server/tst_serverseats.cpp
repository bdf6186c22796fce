// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/freeport.h"
#include "fixtures/messagelog.h"
#include "model/actor.h"
#include "peerratelimiter.h"
#include "ratelimitedlog.h"
#include "servermode.h"
#include "testserver.h"

#include <QtTest>

namespace {

ENetPacket *packetOf(const QByteArray &bytes)
{
    return enet_packet_create(bytes.constData(), size_t(bytes.size()), ENET_PACKET_FLAG_RELIABLE);
}

QByteArray directionUpdate(quint32 bits)
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(bits);
    return QByteArray::fromStdString(update.SerializeAsString());
}

ENetEvent receiveEvent(ENetPeer *peer, const QByteArray &bytes)
{
    ENetEvent event{};
    event.type = ENET_EVENT_TYPE_RECEIVE;
    event.peer = peer;
    event.packet = packetOf(bytes);
    return event;
}

ENetEvent disconnectEvent(ENetPeer *peer)
{
    ENetEvent event{};
    event.type = ENET_EVENT_TYPE_DISCONNECT;
    event.peer = peer;
    return event;
}

} // namespace

class TestServerSeats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clientUpdateSetsTheWish_data();
    void clientUpdateSetsTheWish();
    void wishesOutsidePlayWaitForPlay();
    void excessMessagesAreDropped();
    void invalidPacketWarningsAreRateLimited();
    void floodingPeerLosesItsSeat_data();
    void floodingPeerLosesItsSeat();
    void disconnectTurnsTheSeatIntoABotOnce();
    void seatlessPeerIsIgnored();
    void failedSendTurnsTheSeatIntoABot();
    void updateCarriesScoresOfEverySeat();

private:
    // Stand-ins for ENet peers: the seat table only keys on them.
    ENetPeer redPeer{};
    ENetPeer strangerPeer{};
};

void TestServerSeats::initTestCase()
{
    serverMode = true;
    QVERIFY(enet_initialize() == 0);
}

void TestServerSeats::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerSeats::clientUpdateSetsTheWish_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("valid");

    QTest::newRow("left") << directionUpdate(0x400) << int(Direction::Left) << true;
    QTest::newRow("down") << directionUpdate(0x2000) << int(Direction::Down) << true;
    QTest::newRow("zero means none") << directionUpdate(0) << int(Direction::None) << true;
    QTest::newRow("unknown code means none") << directionUpdate(3) << int(Direction::None) << true;
    QTest::newRow("two directions at once mean none")
        << directionUpdate(0x400 | 0x1000) << int(Direction::None) << true;
    QTest::newRow("missing field") << QByteArray() << int(Direction::Up) << false;
    QTest::newRow("garbage") << QByteArray("\xff\xff\xff", 3) << int(Direction::Up) << false;
}

void TestServerSeats::clientUpdateSetsTheWish()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, expected);
    QFETCH(bool, valid);

    TestServer server;
    server.running = true;
    server.seatTable.seat(&redPeer, Color::Red);
    server.actorMovements[Color::Red] = Direction::Up;
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, "Invalid packet from client color= 1");
    ENetEvent event = receiveEvent(&redPeer, packet);
    server.processClientUpdate(&event);
    QCOMPARE(server.actorMovements.value(Color::Red), Direction(expected));
    QCOMPARE(server.actorMovements.size(), 1);
}

void TestServerSeats::wishesOutsidePlayWaitForPlay()
{
    TestServer server;
    server.seatTable.seat(&redPeer, Color::Red);
    server.actorMovements[Color::Blue] = Direction::Up;
    for (quint32 bits : {0x400u, 0x1000u, 0x800u}) {
        ENetEvent event = receiveEvent(&redPeer, directionUpdate(bits));
        server.processClientUpdate(&event);
    }
    // A new round forgets every wish before play begins.
    server.actorMovements.clear();
    QVERIFY(server.actorMovements.isEmpty());

    QMetaObject::invokeMethod(&server, "startGame");
    QVERIFY(server.running);
    QCOMPARE(server.actorMovements, (QMap<Color, Direction>{{Color::Red, Direction::Right}}));

    // Taken once: the next round's play starts without them.
    server.running = false;
    server.actorMovements.clear();
    QMetaObject::invokeMethod(&server, "startGame");
    QVERIFY(server.actorMovements.isEmpty());
}

void TestServerSeats::excessMessagesAreDropped()
{
    TestServer server;
    server.running = true;
    server.seatTable.seat(&redPeer, Color::Red);
    for (int i = 0; i < PeerRateLimiter::MessagesPerSecond; ++i) {
        ENetEvent event = receiveEvent(&redPeer, directionUpdate(0x400));
        server.processClientUpdate(&event);
    }
    for (int i = 0; i < 100; ++i) {
        ENetEvent event = receiveEvent(&redPeer, directionUpdate(0x800));
        server.processClientUpdate(&event);
    }
    QCOMPARE(server.actorMovements.value(Color::Red), Direction::Left);
    QCOMPARE(server.seatTable.players().value(&redPeer), Color::Red);
}

void TestServerSeats::invalidPacketWarningsAreRateLimited()
{
    TestServer server;
    server.seatTable.seat(&redPeer, Color::Red);
    MessageLog log;
    for (int i = 0; i < 30; ++i) {
        ENetEvent event = receiveEvent(&redPeer, QByteArray("\xff", 1));
        server.processClientUpdate(&event);
    }
    QCOMPARE(log.warnings().size(), RateLimitedLog::Burst);
}

void TestServerSeats::floodingPeerLosesItsSeat_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("perTenthOfASecond");
    QTest::newRow("valid messages") << directionUpdate(0x400) << 100;
    QTest::newRow("garbage") << QByteArray("\xff\x01", 2) << 1;
}

void TestServerSeats::floodingPeerLosesItsSeat()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, perTenthOfASecond);

    TestServer server;
    server.settings.maxPlayers = 3;
    server.seatTable.setBots({Color::Green});
    server.seatTable.seat(&redPeer, Color::Red);
    server.seatTable.seat(&strangerPeer, Color::Blue);
    // The warnings are the rate limiter's business; they stay out of the way.
    MessageLog log;
    QElapsedTimer clock;
    clock.start();
    while (server.seatTable.players().contains(&redPeer) && clock.elapsed() < 6000) {
        for (int i = 0; i < perTenthOfASecond; ++i) {
            ENetEvent event = receiveEvent(&redPeer, packet);
            server.processClientUpdate(&event);
        }
        QTest::qWait(100);
    }
    QVERIFY(!server.seatTable.players().contains(&redPeer));
    QVERIFY(clock.elapsed() >= 2900);
    QCOMPARE(server.seatTable.bots(), QList<Color>({Color::Green, Color::Red}));
    QCOMPARE(server.numBots(), 2u);
    QCOMPARE(server.seatTable.players().value(&strangerPeer), Color::Blue);

    // Whatever it still sends, and its leaving, touch no seat.
    ENetEvent event = receiveEvent(&redPeer, packet);
    server.processClientUpdate(&event);
    ENetEvent leave = disconnectEvent(&redPeer);
    server.processClientUpdate(&leave);
    QCOMPARE(server.numBots(), 2u);
}

void TestServerSeats::disconnectTurnsTheSeatIntoABotOnce()
{
    TestServer server;
    server.settings.maxPlayers = 3;
    server.seatTable.setBots({Color::Green});
    server.seatTable.seat(&redPeer, Color::Red);
    server.actorMovements[Color::Red] = Direction::Left;

    ENetEvent event = disconnectEvent(&redPeer);
    server.processClientUpdate(&event);
    server.processClientUpdate(&event);

    QVERIFY(server.seatTable.players().isEmpty());
    QCOMPARE(server.seatTable.bots(), QList<Color>({Color::Green, Color::Red}));
    QCOMPARE(server.numBots(), 2u);
    // The figure keeps the last wish of its player.
    QCOMPARE(server.actorMovements.value(Color::Red), Direction::Left);
}

void TestServerSeats::seatlessPeerIsIgnored()
{
    TestServer server;
    server.settings.maxPlayers = 3;
    server.seatTable.setBots({Color::Blue, Color::Green});
    server.seatTable.seat(&redPeer, Color::Red);

    ENetEvent receive = receiveEvent(&strangerPeer, directionUpdate(0x400));
    server.processClientUpdate(&receive);
    ENetEvent garbage = receiveEvent(&strangerPeer, QByteArray("\xff", 1));
    server.processClientUpdate(&garbage);
    ENetEvent leave = disconnectEvent(&strangerPeer);
    server.processClientUpdate(&leave);
    ENetEvent connect{};
    connect.type = ENET_EVENT_TYPE_CONNECT;
    connect.peer = &strangerPeer;
    server.processClientUpdate(&connect);

    QCOMPARE(server.seatTable.players().size(), 1);
    QVERIFY(!server.seatTable.players().contains(&strangerPeer));
    QVERIFY(server.actorMovements.isEmpty());
    QCOMPARE(server.numBots(), 2u);
    QCOMPARE(server.seatTable.bots().size(), 2);
}

void TestServerSeats::failedSendTurnsTheSeatIntoABot()
{
    TestServer server;
    server.settings.maxPlayers = 3;
    server.seatTable.setBots({Color::Blue, Color::Green});
    QVERIFY(server.session.open(QHostAddress::LocalHost, 0, 2, 0, [](const ENetPeer *) { return false; }));
    // A peer still connecting refuses every packet.
    ENetAddress nowhere;
    enet_address_set_host(&nowhere, "127.0.0.1");
    nowhere.port = freeUdpPort();
    ENetPeer *pending = enet_host_connect(server.session.host(), &nowhere, 1, 0);
    QVERIFY(pending);
    server.seatTable.seat(pending, Color::Red);

    Map map;
    QTest::ignoreMessage(QtWarningMsg, "[Connect] Error while sending data to client 1 -> Disconnecting...");
    server.sendUpdate(map, false);

    QVERIFY(server.seatTable.players().isEmpty());
    QCOMPARE(server.seatTable.bots(), QList<Color>({Color::Blue, Color::Green, Color::Red}));
    QCOMPARE(server.numBots(), 3u);
}

void TestServerSeats::updateCarriesScoresOfEverySeat()
{
    TestServer server;
    server.settings.maxPlayers = 3;
    server.load({"r b g"}, {Color::Green, Color::Red, Color::Blue});
    server.figure(Color::Red)->addRoundPoints(10);
    server.figure(Color::Blue)->addRoundPoints(100);
    server.figure(Color::Blue)->finishRound(false);
    server.figure(Color::Green)->addRoundPoints(7);

    Map map;
    map[2][5] = Cell::BonusPoint;
    server.sendUpdate(map, true);

    const ProtoBuf::MapUpdate &update = server.updatePacket;
    QCOMPARE(update.field_size(), MapWidth * MapHeight);
    QCOMPARE(update.field(2 * MapHeight + 5), Cell::BonusPoint);
    QCOMPARE(QList<quint32>(update.round_points().begin(), update.round_points().end()), QList<quint32>({10, 0, 7}));
    QCOMPARE(QList<quint32>(update.game_points().begin(), update.game_points().end()), QList<quint32>({0, 100, 0}));
    QCOMPARE(QList<quint32>(update.eating_order().begin(), update.eating_order().end()), QList<quint32>({4, 1, 2, 4}));

    // The message is refilled, not appended to.
    server.sendUpdate(map, false);
    QCOMPARE(update.field_size(), MapWidth * MapHeight);
    QCOMPARE(update.round_points_size(), 3);
    QCOMPARE(update.eating_order_size(), 0);
}

QTEST_MAIN(TestServerSeats)
#include "tst_serverseats.moc"
