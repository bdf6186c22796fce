// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "servermode.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {

int countItems(const TestServer &server, int type)
{
    int count = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (server.itemAt(QPoint(x, y)) && server.itemAt(QPoint(x, y))->type() == type)
                ++count;
        }
    }
    return count;
}

// A server ready to play rounds without a network.
struct RoundServer : TestServer {
    explicit RoundServer(unsigned seats)
    {
        settings.maxPlayers = seats;
        tickTimer = new QTimer(this);
        QList<Color> order;
        for (unsigned seat = 0; seat < seats; ++seat)
            order << playerColors[seat];
        order << order.first();
        setEatingOrder(order);
    }
};

} // namespace

class TestServerRounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundStartLaysOutTheMaze();
    void eatingOrderIsShuffledCyclically_data();
    void eatingOrderIsShuffledCyclically();
    void roundEndMovesRoundPointsIntoGamePoints();
    void roundLifecycle();
    void lastRoundEndsTheGame();
    void bonusPointNeverUnderFigureOrItem();
    void bonusPointOnTheOnlyFreeCell();
    void coloredBlockExpiresOnlyWhenLeft();
    void colouringKeepsEveryBlockAccounted();
    void colouringWithoutPlainBlocksIsSkipped();
    void tickBroadcastsWhatTheSceneApplied();
};

void TestServerRounds::initTestCase()
{
    serverMode = true;
}

void TestServerRounds::roundStartLaysOutTheMaze()
{
    RoundServer server(3);
    server.actorMovements[Color::Red] = Direction::Left;
    server.startRound();

    QCOMPARE(server.pointsLeft(), 355 - 3);
    QCOMPARE(countItems(server, Block::Type), 226);
    QCOMPARE(server.blocks.size(), 226);
    QVERIFY(server.actorMovements.isEmpty());
    QVERIFY(!server.running);
    QVERIFY(server.tickTimer->isActive());
    QList<QPoint> cells;
    for (Color color : {Color::Red, Color::Blue, Color::Green}) {
        QVERIFY(server.figure(color));
        QVERIFY(!server.itemAt(server.cellOf(color)));
        QVERIFY(!cells.contains(server.cellOf(color)));
        cells << server.cellOf(color);
    }
    QVERIFY(!server.figure(Color::Yellow));
    // The broadcast of a round start carries the whole maze and the order.
    QCOMPARE(server.updatePacket.field_size(), MapWidth * MapHeight);
    QCOMPARE(server.updatePacket.eating_order_size(), 4);
    QCOMPARE(server.updatePacket.round_points_size(), 3);
}

void TestServerRounds::eatingOrderIsShuffledCyclically_data()
{
    QTest::addColumn<unsigned>("seats");
    QTest::newRow("one seat") << 1u;
    QTest::newRow("three seats") << 3u;
    QTest::newRow("four seats") << 4u;
}

void TestServerRounds::eatingOrderIsShuffledCyclically()
{
    QFETCH(unsigned, seats);
    RoundServer server(seats);
    QSet<int> leaders;
    for (int round = 0; round < 60; ++round) {
        server.startRound();
        const QList<Color> order = server.eatingOrder();
        QCOMPARE(order.size(), int(seats) + 1);
        QCOMPARE(order.first(), order.last());
        QList<Color> sorted = order.mid(0, int(seats));
        std::sort(sorted.begin(), sorted.end());
        for (unsigned seat = 0; seat < seats; ++seat)
            QCOMPARE(sorted.at(int(seat)), playerColors[seat]);
        leaders << int(order.first());
    }
    QCOMPARE(leaders.size(), int(seats));
}

void TestServerRounds::roundEndMovesRoundPointsIntoGamePoints()
{
    RoundServer server(3);
    server.load({"r b g"}, {Color::Red, Color::Blue, Color::Green});
    Actor *red = server.figure(Color::Red);
    Actor *blue = server.figure(Color::Blue);
    Actor *green = server.figure(Color::Green);
    red->addRoundPoints(120);
    blue->addRoundPoints(30);
    blue->finishRound(true);
    green->addRoundPoints(50);
    green->finishRound(false);
    green->addRoundPoints(10);
    server.running = true;
    server.finishRoundPending = true;

    server.stopGame(true);

    QCOMPARE(red->gamePoints(), 120);
    QCOMPARE(red->roundPoints(), 0);
    QCOMPARE(blue->gamePoints(), 0);
    QCOMPARE(green->gamePoints(), 60);
    QVERIFY(!server.running);
    QVERIFY(!server.finishRoundPending);
    QCOMPARE(server.currentRound, 0u);
}

void TestServerRounds::roundLifecycle()
{
    RoundServer server(3);
    server.settings.rounds = 0;
    QElapsedTimer clock;
    clock.start();
    server.startRound();
    QVERIFY(!server.running);
    // The round's first update is the same for every peer: only a
    // snapshot tells the round.
    QVERIFY(!server.updatePacket.has_round());
    QVERIFY(!server.updatePacket.has_rounds());
    QTRY_VERIFY_WITH_TIMEOUT(server.running, 6000);
    QVERIFY(clock.elapsed() >= 4500);

    // A round end reported during a tick is acted on by the next one.
    server.settings.coloredBlocks = false;
    server.figure(Color::Red)->addRoundPoints(40);
    QMetaObject::invokeMethod(&server, "setFinishRound");
    QVERIFY(server.finishRoundPending);
    server.tick();
    QVERIFY(!server.running);
    QCOMPARE(server.figure(Color::Red)->gamePoints(), 40);
    QCOMPARE(server.updatePacket.eating_order_size(), 0);
    for (quint32 word : server.updatePacket.field())
        QCOMPARE(word, 0u);
    QCOMPARE(server.updatePacket.game_points(0), 40u);

    clock.restart();
    QTRY_COMPARE_WITH_TIMEOUT(server.currentRound, 1u, 4000);
    QVERIFY(clock.elapsed() >= 1900);
    QCOMPARE(server.updatePacket.eating_order_size(), 4);
    QVERIFY(!server.running);
}

void TestServerRounds::lastRoundEndsTheGame()
{
    RoundServer server(3);
    server.settings.rounds = 2;
    server.currentRound = 1;
    server.startRound();
    const QList<Color> order = server.eatingOrder();
    server.updatePacket.Clear();

    server.stopGame();

    QCOMPARE(server.currentRound, 2u);
    // No new round: nothing was broadcast.
    QCOMPARE(server.updatePacket.field_size(), 0);
}

void TestServerRounds::bonusPointNeverUnderFigureOrItem()
{
    TestServer server;
    QStringList rows;
    for (int y = 0; y < MapHeight; ++y)
        rows << QString(MapWidth, QLatin1Char('#'));
    rows[3][4] = QLatin1Char('r');
    rows[9][30] = QLatin1Char('b');
    server.load(rows, {Color::Red, Color::Blue, Color::Green});

    Map map;
    QPoint placed;
    for (int i = 0; i < 500; ++i)
        QVERIFY(!server.addRandomPoint(map, Cell::BonusPoint, &placed));
}

void TestServerRounds::bonusPointOnTheOnlyFreeCell()
{
    TestServer server;
    QStringList rows;
    for (int y = 0; y < MapHeight; ++y)
        rows << QString(MapWidth, QLatin1Char('.'));
    rows[3][4] = QLatin1Char('r');
    rows[9][30] = QLatin1Char(' ');
    server.load(rows, {Color::Red, Color::Blue, Color::Green});

    Map map;
    QPoint placed;
    int tries = 0;
    while (!server.addRandomPoint(map, Cell::BonusPoint, &placed))
        QVERIFY(++tries < 2000);
    QCOMPARE(placed, QPoint(30, 9));
    QCOMPARE(map[30][9], Cell::BonusPoint);
    // Roughly one tick in 21 with four seats.
    QVERIFY(tries < 400);
}

void TestServerRounds::coloredBlockExpiresOnlyWhenLeft()
{
    TestServer server;
    server.load({"rR.", "###"}, {Color::Red, Color::Blue, Color::Green});
    const QPoint block(1, 0);
    // Plenty of other plain blocks, so the new colouring of this call
    // practically never picks the block under test again.
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 5; y < MapHeight; ++y)
            server.blocks << QPoint(x, y);
    }
    server.coloredBlocks[block] = 1;
    server.actorMovements[Color::Red] = Direction::Right;
    server.step();
    QCOMPARE(server.cellOf(Color::Red), block);
    server.actorMovements.clear();

    Map map;
    server.colorizeBlocks(map);
    QCOMPARE(server.coloredBlocks.value(block), 0u);
    map = Map();
    server.colorizeBlocks(map);
    QVERIFY(server.coloredBlocks.contains(block));
    QCOMPARE(map[block.x()][block.y()], 0u);
    QCOMPARE(server.itemAt(block)->color(), Color::Red);

    server.actorMovements[Color::Red] = Direction::Right;
    server.step();
    QCOMPARE(server.cellOf(Color::Red), QPoint(2, 0));
    map = Map();
    server.colorizeBlocks(map);
    QVERIFY(!server.coloredBlocks.contains(block));
    QCOMPARE(map[block.x()][block.y()], Cell::Block);
    QCOMPARE(server.itemAt(block)->type(), int(Block::Type));
    QCOMPARE(server.itemAt(block)->color(), Color::None);
    QVERIFY(server.blocks.contains(block));
}

void TestServerRounds::colouringKeepsEveryBlockAccounted()
{
    RoundServer server(3);
    server.startRound();
    for (int tick = 0; tick < 400; ++tick) {
        Map map;
        const int coloredBefore = server.coloredBlocks.size();
        server.colorizeBlocks(map);
        QCOMPARE(server.blocks.size() + server.coloredBlocks.size(), 226);
        if (server.coloredBlocks.size() <= coloredBefore)
            continue;
        for (int x = 0; x < MapWidth; ++x) {
            for (int y = 0; y < MapHeight; ++y) {
                const quint32 word = map[x][y];
                if (!(word & ColorMask))
                    continue;
                const QPoint cell(x, y);
                QVERIFY(server.coloredBlocks.contains(cell));
                QVERIFY(server.coloredBlocks.value(cell) >= 50 && server.coloredBlocks.value(cell) <= 100);
                QVERIFY(word & Cell::Block);
                QVERIFY((word & ColorMask) == 1 || (word & ColorMask) == 2 || (word & ColorMask) == 4);
                QCOMPARE(server.itemAt(cell)->color(), Color(word & ColorMask));
            }
        }
    }
    QVERIFY(!server.coloredBlocks.isEmpty());
}

void TestServerRounds::colouringWithoutPlainBlocksIsSkipped()
{
    TestServer server;
    server.load({"r"}, {Color::Red, Color::Blue, Color::Green});
    for (int tick = 0; tick < 100; ++tick) {
        Map map;
        server.colorizeBlocks(map);
    }
    QVERIFY(server.coloredBlocks.isEmpty());
}

void TestServerRounds::tickBroadcastsWhatTheSceneApplied()
{
    QVERIFY(enet_initialize() == 0);
    RoundServer server(3);
    QVERIFY(server.session.open(QHostAddress::LocalHost, 0, 1, 0, [](const ENetPeer *) { return false; }));
    server.settings.coloredBlocks = true;
    server.seatTable.setBots({Color::Blue, Color::Green});
    server.startRound();
    server.running = true;

    int moves = 0;
    int events = 0;
    for (int tick = 0; tick < 300 && server.running && !server.finishRoundPending; ++tick) {
        server.tick();
        const ProtoBuf::MapUpdate &update = server.updatePacket;
        QCOMPARE(update.field_size(), MapWidth * MapHeight);
        for (int i = 0; i < update.field_size(); ++i) {
            const quint32 word = update.field(i);
            const QPoint cell(i / MapHeight, i % MapHeight);
            const GameEntity *item = server.itemAt(cell);
            if ((word & Cell::Actor) && !(word & Cell::Death)) {
                const Color color = Color(word & ColorMask);
                QCOMPARE(server.cellOf(color), cell);
                ++moves;
            }
            if (word & Cell::Eaten) {
                QVERIFY(!item || (word & Cell::Block));
                ++events;
            }
            if (word & Cell::BonusPoint) {
                QVERIFY(item && item->type() == BonusPoint::Type);
                ++events;
            }
            if (word & Cell::Block) {
                QVERIFY(item && item->type() == Block::Type);
                QCOMPARE(item->color(), Color(word & ColorMask));
                ++events;
            }
        }
        // Red has no player: it never moves.
        QVERIFY(!server.actorMovements.contains(Color::Red));
    }
    QVERIFY(moves > 0);
    QVERIFY(events > 0);
    enet_deinitialize();
}

QTEST_MAIN(TestServerRounds)
#include "tst_serverrounds.moc"
