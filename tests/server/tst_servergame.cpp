#include "fixtures/serverprocess.h"
#include "fixtures/steering.h"
#include "model/direction.h"
#include "model/map.h"
#include "net/disconnectreason.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QtTest>

inline uint qHash(const QPoint &point, uint seed = 0)
{
    return qHash(qMakePair(point.x(), point.y()), seed);
}

namespace {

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

// Follows the figures and walls of a game from its updates and steers the
// own figure along a shortest path to the figure that hunts it, so that the
// bots end each round soon.
class Chaser
{
public:
    explicit Chaser(quint32 ownColor) : own(ownColor) {}

    void apply(const ProtoBuf::MapUpdate &update)
    {
        if (update.eating_order_size() > 0) {
            walls.clear();
            order.clear();
            for (quint32 color : update.eating_order())
                order << color;
        }
        for (int i = 0; i < update.field_size(); ++i) {
            const quint32 word = update.field(i);
            const QPoint cell(i / MapHeight, i % MapHeight);
            if (word & Cell::Block)
                walls.insert(cell);
            if (word & Cell::Actor) {
                for (quint32 color = 1; color <= 8; color <<= 1) {
                    if (word & color)
                        figures[color] = cell;
                }
            }
        }
    }

    // The first step of a shortest way around the walls to the hunter.
    Direction nextStep() const
    {
        const QPoint from = figures.value(own, QPoint(-1, -1));
        QPoint to(-1, -1);
        for (int i = 0; i + 1 < order.size(); ++i) {
            if (order.at(i + 1) == own)
                to = figures.value(order.at(i), QPoint(-1, -1));
        }
        if (from.x() < 0 || to.x() < 0)
            return Direction::None;
        return firstStepTowards(from, to, [this](const QPoint &cell) { return walls.contains(cell); });
    }

private:
    quint32 own;
    QSet<QPoint> walls;
    QList<quint32> order;
    QMap<quint32, QPoint> figures;
};

} // namespace

class TestServerGame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullGameOfTwoRounds();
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
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "2", "--record", recordings.path()}));

    ProtocolClient client;
    QVERIFY(client.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(client.receiveInit(&init));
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
        if (!client.receiveUpdate(&update, 100))
            continue;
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
             QStringList({"[Game] New round starts...", "[Game] Round finished...",
                          "[Game] New round starts...", "[Game] Round finished...",
                          "[Game] All round finished. Exiting..."}));

    // The game was recorded as it was played, and its replay gives the
    // same updates and the scores the client saw last.
    const QStringList files = QDir(recordings.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}T\\d{6}Z-%1\\.chompo$").arg(server.port())).match(files.first()).hasMatch());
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

QTEST_MAIN(TestServerGame)
#include "tst_servergame.moc"
