// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"
#include "firstprotocol.pb.h"
#include "fixtures/serverprocess.h"
#include "model/direction.h"
#include "model/map.h"
#include "net/disconnectreason.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Seeds whose mazes put red near its hunter, so that the steered games end
// soon; any other seed plays the same game, only longer. In the rejoin's
// game red is not eaten while it is away either.
constexpr int ShortGameSeed = 7;
constexpr int ShortRejoinSeed = 11;

bool allZero(const ProtoBuf::MapUpdate &update)
{
    for (quint32 word : update.field()) {
        if (word != 0)
            return false;
    }
    return true;
}

quint32 wordAt(const ProtoBuf::MapUpdate &update, const QPoint &cell)
{
    return update.field(cell.x() * MapHeight + cell.y());
}

// The cell of the first word that holds the figure of this colour.
QPoint figureCell(const ProtoBuf::MapUpdate &update, quint32 color)
{
    for (int i = 0; i < update.field_size(); ++i) {
        const quint32 word = update.field(i);
        if ((word & Cell::Actor) && (word & color))
            return QPoint(i / MapHeight, i % MapHeight);
    }
    return QPoint(-1, -1);
}

// Follows one seat's scores through a stream of updates and fails at the
// first step that loses or doubles points: within a round they only grow or
// drop to 0 by a death; at its end the round's points move to the total.
class ScoreLog
{
public:
    explicit ScoreLog(int followedSeat)
        : seat(followedSeat)
    {
    }

    bool apply(const ProtoBuf::MapUpdate &update)
    {
        const quint32 round = update.round_points(seat);
        const quint32 game = update.game_points(seat);
        bool sound = true;
        if (seen) {
            if (game == lastGame)
                sound = round >= lastRound || round == 0;
            else
                sound = game == lastGame + lastRound && round == 0;
        }
        seen = true;
        lastRound = round;
        lastGame = game;
        return sound;
    }

private:
    int seat;
    bool seen = false;
    quint32 lastRound = 0;
    quint32 lastGame = 0;
};

} // namespace

class TestServerGame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullGameOfTwoRounds();
    void rejoinAfterAKillKeepsThePoints();
};

void TestServerGame::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerGame::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerGame::fullGameOfTwoRounds()
{
    QTemporaryDir recordings;
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "2", "--record", recordings.path(), "--seed",
                          QString::number(ShortGameSeed)}));

    // A client of the first protocol: connect data 0, nothing sent before
    // its Init, and every message read with the first schema.
    ProtocolClient client;
    QVERIFY(client.connectTo(server.port()));
    QByteArray payload;
    QVERIFY(client.receive(&payload));
    FirstProtocol::Init init;
    QVERIFY(init.ParseFromArray(payload.constData(), payload.size()));
    QCOMPARE(init.color(), 1u);
    QCOMPARE(init.maxplayers(), 3u);

    ProtoBuf::MapUpdate first;
    QVERIFY(client.receiveUpdate(&first));
    QCOMPARE(first.field_size(), MapWidth * MapHeight);
    QCOMPARE(first.round_points_size(), 3);
    QCOMPARE(first.game_points_size(), 3);
    QCOMPARE(first.eating_order_size(), 4);
    QCOMPARE(first.eating_order(0), first.eating_order(3));
    // A client that sends no name keeps the seat's.
    QCOMPARE(first.names_size(), 3);
    QCOMPARE(first.names(0), std::string("Player 1"));
    QCOMPARE(first.names(2), std::string("Bot 2"));

    // Steer red towards an open neighbour cell while the opening sound runs.
    const QPoint start = figureCell(first, 1);
    QVERIFY(start.x() >= 0);
    Direction steer = Direction::None;
    QPoint target;
    for (Direction direction : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
        const QPoint next = start + directionVector(direction);
        if (next.x() >= 0 && next.x() < MapWidth && next.y() >= 0 && next.y() < MapHeight
            && !(wordAt(first, next) & Cell::Block)) {
            steer = direction;
            target = next;
            break;
        }
    }
    QVERIFY(steer != Direction::None);
    QVERIFY(client.sendDirection(directionToBits(steer, 0)));

    // Nothing moves until the opening sound has ended, 4560 ms after the
    // round start; every tick until then still sends a grid.
    QElapsedTimer opening;
    opening.start();
    int zeroTicks = 0;
    ProtoBuf::MapUpdate update;
    for (;;) {
        QVERIFY(client.receiveUpdate(&update, 1000));
        QCOMPARE(update.eating_order_size(), 0);
        QCOMPARE(update.field_size(), MapWidth * MapHeight);
        if (!allZero(update))
            break;
        ++zeroTicks;
    }
    QVERIFY2(opening.elapsed() >= 4300, qPrintable(QString::number(opening.elapsed())));
    QVERIFY2(zeroTicks >= 10 && zeroTicks <= 19, qPrintable(QString::number(zeroTicks)));
    QCOMPARE(figureCell(update, 1), target);

    Chaser chaser(1);
    chaser.apply(first);
    chaser.apply(update);
    int roundStarts = 1;
    QElapsedTimer clock;
    clock.start();
    while (client.isConnected() && clock.elapsed() < 240000) {
        server.poll();
        if (!client.receive(&payload, 100))
            continue;
        FirstProtocol::MapUpdate firstUpdate;
        QVERIFY(firstUpdate.ParseFromArray(payload.constData(), payload.size()));
        QVERIFY(update.ParseFromArray(payload.constData(), payload.size()));
        QVERIFY(!update.has_round_in_progress());
        if (update.eating_order_size() > 0) {
            ++roundStarts;
            QCOMPARE(update.eating_order_size(), 4);
            QCOMPARE(update.eating_order(0), update.eating_order(3));
        }
        chaser.apply(update);
        // Sent on every update: a figure that stopped has lost its wish.
        const Direction step = chaser.nextStep();
        if (step != Direction::None)
            client.sendDirection(directionToBits(step, 0));
    }
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(roundStarts, 2);
    // The scores are final: the client may announce the winner.
    QCOMPARE(client.disconnectData(), disconnectData(DisconnectReason::GameOver));
    // Acknowledged in time on a clean link, no update goes out twice, the
    // pauses between the rounds included.
    QVERIFY(client.reliablePacketsSeen() > 40);
    QCOMPARE(client.repeatedReliablePackets(), 0);
    QCOMPARE(server.linesStartingWith("[Game]"),
             QStringList({"[Game] New round starts...", "[Game] Round finished...", "[Game] New round starts...",
                          "[Game] Round finished...", "[Game] All round finished. Exiting..."}));

    // The game was recorded as it was played, and its replay gives the
    // same updates and the scores the client saw last.
    const QStringList files = QDir(recordings.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}T\\d{6}Z-%1\\.chompo$").arg(server.port()))
                .match(files.first())
                .hasMatch());
    ServerProcess verifier;
    verifier.run({"--verify", recordings.filePath(files.first())});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.exitCode() == 0, verifier.standardOutput().constData());
    const QStringList report = verifier.outputLines();
    QCOMPARE(report.size(), 4);
    QCOMPARE(report.last(), QStringLiteral("verified"));
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(report.at(seat).section(QLatin1Char(' '), -1).toUInt(), update.game_points(seat));
}

void TestServerGame::rejoinAfterAKillKeepsThePoints()
{
    ServerProcess server;
    QVERIFY(server.start(
        {"--maxplayers", "3", "--bots", "2", "--rounds", "2", "--seed", QString::number(ShortRejoinSeed)}));
    const quint16 port = server.port();

    ProtocolClient first;
    ProtoBuf::Init init;
    QVERIFY(first.join(port, &init));
    QCOMPARE(init.color(), 1u);
    QVERIFY(!init.spectator());
    QCOMPARE(init.rejoin_token().size(), size_t(16));

    // Red runs at its hunter until it has scored in a round that is under way.
    ScoreLog scores(0);
    Chaser chaser(1);
    ProtoBuf::MapUpdate update;
    ProtoBuf::MapUpdate before;
    QList<quint32> order;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QVERIFY(first.receiveUpdate(&update, 1000));
        QVERIFY(scores.apply(update));
        chaser.apply(update);
        if (update.eating_order_size() > 0)
            order = QList<quint32>(update.eating_order().begin(), update.eating_order().end());
        before = update;
        if (update.round_points(0) >= 30)
            break;
        const Direction step = chaser.nextStep();
        if (step != Direction::None)
            first.sendDirection(directionToBits(step, 0));
    }
    QVERIFY(before.round_points(0) >= 30);

    // Killed: no goodbye. The seat's bot steers until the player is back.
    first.abandon();
    QTest::qWait(300);
    ProtocolClient second;
    ProtoBuf::Init again;
    QVERIFY(second.join(port, &again, init.rejoin_token()));
    QCOMPARE(again.color(), 1u);
    QCOMPARE(again.maxplayers(), 3u);
    QVERIFY(!again.rejoin_token().empty());
    QVERIFY(again.rejoin_token() != init.rejoin_token());

    // The round as it stands, at once: the same round, its points intact.
    QVERIFY(second.receiveUpdate(&update));
    QVERIFY(update.round_in_progress());
    QCOMPARE(update.opening_pause_left(), 0u);
    QCOMPARE(update.round(), 1u);
    QCOMPARE(update.rounds(), 2u);
    QCOMPARE(QList<quint32>(update.eating_order().begin(), update.eating_order().end()), order);
    QCOMPARE(update.field_size(), MapWidth * MapHeight);
    QVERIFY(figureCell(update, 1).x() >= 0);
    QCOMPARE(update.game_points(0), before.game_points(0));
    QVERIFY(update.round_points(0) >= before.round_points(0));
    QVERIFY(scores.apply(update));
    chaser.apply(update);

    while (second.isConnected() && clock.elapsed() < 240000) {
        server.poll();
        if (!second.receiveUpdate(&update, 100))
            continue;
        QVERIFY(scores.apply(update));
        chaser.apply(update);
        const Direction step = chaser.nextStep();
        if (step != Direction::None)
            second.sendDirection(directionToBits(step, 0));
    }
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Game] Round finished...").size(), 2);
    QCOMPARE(server.linesStartingWith("[Connect] Player rejoined: color=red").size(), 1);
    QVERIFY(server.linesStartingWith("[Connect] Actor color=red is now a bot").isEmpty());
    // The token is a secret: never in the log.
    const QByteArray hex = QByteArray::fromStdString(init.rejoin_token()).toHex();
    QVERIFY(!server.standardOutput().contains(hex));
    QVERIFY(!server.errorOutput().contains(QString::fromLatin1(hex)));
}

QTEST_MAIN(TestServerGame)
#include "tst_servergame.moc"
