// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "model/map.h"
#include "net/disconnectreason.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtTest>

namespace {

// A seed whose game colours a block in the first tick of play.
constexpr int ColoringSeed = 7;
// What the game without coloured blocks is watched for beyond that.
constexpr int TicksAfterColoring = 8;

bool hasColoredBlock(const ProtoBuf::MapUpdate &update)
{
    for (quint32 word : update.field()) {
        if ((word & Cell::Block) && (word & ColorMask))
            return true;
    }
    return false;
}

} // namespace

class TestServerConversation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void leavingPlayerBecomesBotAndEndsTheGame();
    void lateClientGetsNoSeat();
    void fullServerRefusesConnection();
    void colorBlocksFollowTheOption();
    void eatingOrderDiffersBetweenGames();
    void namesAreCleanedAndSent();
    void seatsLeftBeforeTheGameStayFree_data();
    void seatsLeftBeforeTheGameStayFree();
};

void TestServerConversation::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerConversation::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerConversation::leavingPlayerBecomesBotAndEndsTheGame()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0"}));
    ProtocolClient client;
    QVERIFY(client.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(client.receiveInit(&init));
    ProtoBuf::MapUpdate update;
    QVERIFY(client.receiveUpdate(&update));
    client.disconnect();

    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    const QStringList connects = server.linesStartingWith("[Connect]");
    QCOMPARE(connects.size(), 3);
    QVERIFY(connects.at(0).startsWith("[Connect] New Player: color=red, address=127.0.0.1:"));
    QCOMPARE(connects.at(1), QStringLiteral("[Connect] Actor color=red is now a bot"));
    QCOMPARE(connects.at(2), QStringLiteral("[Connect] No more real players left. Exiting..."));
}

void TestServerConversation::lateClientGetsNoSeat()
{
    // Two human seats; the second player leaves, which frees an ENet slot.
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--rejoin-seconds", "0"}));
    ProtocolClient red;
    ProtocolClient blue;
    ProtoBuf::Init init;
    QVERIFY(red.connectTo(server.port()));
    QVERIFY(red.receiveInit(&init));
    QCOMPARE(init.color(), 1u);
    QVERIFY(blue.connectTo(server.port()));
    QVERIFY(blue.receiveInit(&init));
    QCOMPARE(init.color(), 2u);
    QCOMPARE(init.maxplayers(), 3u);
    blue.disconnect();
    QVERIFY(server.waitForLine("[Connect] Actor color=blue is now a bot", 10000));

    // A client of the first protocol cannot watch: the running game
    // refuses it with the reason, at the next tick.
    ProtocolClient late;
    QVERIFY(late.connectTo(server.port(), 3000));
    QVERIFY(!late.receiveInit(&init, 3000));
    QVERIFY(!late.isConnected());
    QCOMPARE(late.disconnectData(), disconnectData(DisconnectReason::NoSeatLeft));
    server.poll();
    QCOMPARE(server.linesStartingWith("[Connect] Refused: no seat left").size(), 1);
    ProtoBuf::MapUpdate update;

    for (int i = 0; i < 8; ++i)
        QVERIFY(red.receiveUpdate(&update, 1000));
    server.poll();
    QVERIFY(server.isRunning());
    red.disconnect();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Connect] Actor"),
             QStringList({"[Connect] Actor color=blue is now a bot", "[Connect] Actor color=red is now a bot"}));
    QVERIFY(!server.errorOutput().contains("Invalid packet"));
}

void TestServerConversation::fullServerRefusesConnection()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0"}));
    ProtocolClient player;
    QVERIFY(player.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));

    // The host keeps a slot to say why, and the slot is free again after.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ProtocolClient second;
        QVERIFY(second.connectTo(server.port(), 3000));
        QVERIFY(!second.receiveInit(&init, 3000));
        QCOMPARE(second.disconnectData(), disconnectData(DisconnectReason::NoSeatLeft));
    }
    player.disconnect();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Connect] Refused: no seat left").size(), 3);
}

void TestServerConversation::colorBlocksFollowTheOption()
{
    // Both games run side by side: one as started by default, one without
    // coloured blocks. Lone players who never move leave a game's course
    // to its seed alone, so both games draw the same numbers until the
    // first one colours a block; the other must not colour it then, nor in
    // the ticks after (its play may start a tick later).
    const QString seed = QString::number(ColoringSeed);
    ServerProcess colored;
    ServerProcess plain;
    QVERIFY(colored.start({"--maxplayers", "1", "--rejoin-seconds", "0", "--seed", seed}));
    QVERIFY(plain.start({"--maxplayers", "1", "--nocolorblocks", "--rejoin-seconds", "0", "--seed", seed}));
    ProtocolClient coloredPlayer;
    ProtocolClient plainPlayer;
    QVERIFY(coloredPlayer.connectTo(colored.port()));
    QVERIFY(plainPlayer.connectTo(plain.port()));
    ProtoBuf::Init init;
    QVERIFY(coloredPlayer.receiveInit(&init));
    QVERIFY(plainPlayer.receiveInit(&init));

    bool coloredSeen = false;
    bool plainSeen = false;
    int ticksLeft = 19 + 60;
    ProtoBuf::MapUpdate update;
    for (int i = 0; i < ticksLeft; ++i) {
        QVERIFY(coloredPlayer.receiveUpdate(&update, 1000));
        if (!coloredSeen && hasColoredBlock(update)) {
            coloredSeen = true;
            ticksLeft = i + 1 + TicksAfterColoring;
        }
        QVERIFY(plainPlayer.receiveUpdate(&update, 1000));
        plainSeen = plainSeen || hasColoredBlock(update);
    }
    QVERIFY(coloredSeen);
    QVERIFY(!plainSeen);
    coloredPlayer.disconnect();
    plainPlayer.disconnect();
    QVERIFY(colored.waitForExit(10000));
    QVERIFY(plain.waitForExit(10000));
    QCOMPARE(colored.exitCode(), 0);
    QCOMPARE(plain.exitCode(), 0);
}

void TestServerConversation::eatingOrderDiffersBetweenGames()
{
    // Games started in different seconds are seeded differently; four
    // games with four seats all sharing one of 24 orders would be a fluke.
    QSet<QList<quint32>> orders;
    for (int game = 0; game < 4; ++game) {
        ServerProcess server;
        QVERIFY(server.start({"--bots", "3"}));
        ProtocolClient player;
        QVERIFY(player.connectTo(server.port()));
        ProtoBuf::Init init;
        QVERIFY(player.receiveInit(&init));
        ProtoBuf::MapUpdate update;
        QVERIFY(player.receiveUpdate(&update));
        orders << QList<quint32>(update.eating_order().begin(), update.eating_order().end());
        QTest::qWait(1100);
    }
    QVERIFY(orders.size() > 1);
}

void TestServerConversation::namesAreCleanedAndSent()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "2", "--rounds", "0"}));
    ProtocolClient first;
    ProtocolClient second;
    ProtoBuf::Init init;
    QVERIFY(first.connectTo(server.port()));
    QVERIFY(first.receiveInit(&init));
    QVERIFY(first.sendName("Anna\x01"));
    QVERIFY(second.connectTo(server.port()));
    QVERIFY(second.receiveInit(&init));
    QVERIFY(second.sendName(" Anna\t"));

    // The round's first update names every seat; an update soon after
    // has the names of players who got theirs in later.
    ProtoBuf::MapUpdate update;
    QVERIFY(first.receiveUpdate(&update));
    QCOMPARE(update.eating_order_size(), 5);
    QCOMPARE(update.names_size(), 4);
    const QStringList expected{"Anna", "Anna 2", "Bot 1", "Bot 2"};
    QStringList names;
    for (int i = 0; i < 20 && names != expected; ++i) {
        if (update.names_size() > 0) {
            names.clear();
            for (const std::string &name : update.names())
                names << QString::fromStdString(name);
        }
        QVERIFY(first.receiveUpdate(&update, 1000));
    }
    QCOMPARE(names, expected);
    // Between changes no names are sent.
    QVERIFY(first.receiveUpdate(&update, 1000));
    QCOMPARE(update.names_size(), 0);
    first.disconnect();
    second.disconnect();
}

void TestServerConversation::seatsLeftBeforeTheGameStayFree_data()
{
    QTest::addColumn<bool>("announces");
    QTest::addColumn<bool>("silently");
    QTest::newRow("client of the first protocol leaves") << false << false;
    QTest::newRow("client that can rejoin leaves") << true << false;
    QTest::newRow("client that can rejoin goes silent") << true << true;
}

// Clients that take a seat and go before the game begins have played
// nothing: no seat turns into a bot, and the players who stay get the seats.
void TestServerConversation::seatsLeftBeforeTheGameStayFree()
{
    QFETCH(bool, announces);
    QFETCH(bool, silently);
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0"}));
    ProtoBuf::Init init;
    for (int leaver = 0; leaver < 3; ++leaver) {
        ProtocolClient client;
        QVERIFY(announces ? client.join(server.port(), &init)
                          : client.connectTo(server.port()) && client.receiveInit(&init));
        QCOMPARE(init.color(), 1u);
        QVERIFY(client.sendName("Gone"));
        if (silently)
            client.abandon();
        else
            client.disconnect();
        // Whatever the server makes of the seat, it says so.
        QElapsedTimer clock;
        clock.start();
        while (server.linesStartingWith("[Connect]").size() - server.linesStartingWith("[Connect] New Player").size()
                   <= leaver
               && clock.elapsed() < 6000)
            server.poll(50);
    }

    ProtocolClient red;
    ProtocolClient blue;
    QVERIFY(red.join(server.port(), &init));
    QCOMPARE(init.color(), 1u);
    QVERIFY(blue.connectTo(server.port()));
    QVERIFY(blue.receiveInit(&init));
    QCOMPARE(init.color(), 2u);
    ProtoBuf::MapUpdate update;
    QVERIFY(red.receiveUpdate(&update));
    QCOMPARE(update.eating_order_size(), 4);
    QCOMPARE(QStringList({QString::fromStdString(update.names(0)), QString::fromStdString(update.names(1))}),
             QStringList({"Player 1", "Player 2"}));
    server.poll(100);
    QVERIFY(server.linesStartingWith("[Connect] Actor").isEmpty());
    QCOMPARE(server.linesStartingWith("[Connect] Seat color=red is free again").size(), 3);
    QVERIFY(server.isRunning());
}

QTEST_MAIN(TestServerConversation)
#include "tst_serverconversation.moc"
