// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/disconnectreason.h"
#include "net/handshake.h"
#include "net/mapcodec.h"
#include "protocolclient.h"
#include "servermode.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Cells = QVector<quint32>;

Cells cellsOf(const ProtoBuf::MapUpdate &update)
{
    return Cells(update.field().begin(), update.field().end());
}

bool allZero(const ProtoBuf::MapUpdate &update)
{
    for (quint32 word : update.field()) {
        if (word != 0)
            return false;
    }
    return true;
}

// What a client's scene holds after a stream of updates, as a grid.
class SceneFollower
{
public:
    void apply(const ProtoBuf::MapUpdate &update)
    {
        if (update.eating_order_size() > 0) {
            if (!update.round_in_progress())
                scene.clearMap();
            QList<Color> order;
            for (quint32 color : update.eating_order())
                order << static_cast<Color>(color & ColorMask);
            scene.setEatingOrder(order);
        }
        Map map;
        readMapFromUpdate(update, map);
        scene.updateMap(map);
    }

    Cells cells() const { return scene.snapshot().cells(); }

private:
    SceneHolder scene;
};

// Reads updates until the figures move, at most 10 s.
bool awaitPlay(ProtocolClient &client, ProtoBuf::MapUpdate *update, SceneFollower *follower = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (!client.receiveUpdate(update, 1000))
            return false;
        if (follower)
            follower->apply(*update);
        if (update->eating_order_size() == 0 && !allZero(*update))
            return true;
    }
    return false;
}

// Asks a server on this machine for connections at a steady pace from a
// number of sockets and never answers its replies, so every request leaves a
// handshake half open. It stops after limit requests or when interrupted.
class HalfOpenFlood : public QThread
{
public:
    HalfOpenFlood(quint16 port, int socketCount, int perSecond, int requestLimit)
        : serverPort(port)
        , sockets(socketCount)
        , pace(1000 / perSecond)
        , limit(requestLimit)
    {
    }

    ~HalfOpenFlood() override
    {
        requestInterruption();
        wait();
    }

    int requestsSent() const { return sent; }

protected:
    void run() override
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = serverPort;
        QVector<ENetHost *> hosts;
        for (int i = 0; i < sockets; ++i)
            hosts << enet_host_create(nullptr, static_cast<size_t>(limit / sockets + 1), 1, 0, 0);
        // Only flushed, never serviced: no reply is read, nothing is resent.
        while (!isInterruptionRequested() && sent < limit) {
            ENetHost *host = hosts.at(sent % sockets);
            if (host && enet_host_connect(host, &address, 1, 0))
                enet_host_flush(host);
            ++sent;
            msleep(static_cast<unsigned long>(pace));
        }
        for (ENetHost *host : qAsConst(hosts)) {
            if (host)
                enet_host_destroy(host);
        }
    }

private:
    const quint16 serverPort;
    const int sockets;
    const int pace;
    const int limit;
    QAtomicInt sent = 0;
};

// Milliseconds from the connect to the Init, or -1 when none came within
// the client's own time-outs.
qint64 timeToJoin(ProtocolClient &client, quint16 port, ProtoBuf::Init *init, bool announces,
                  const std::string &token = std::string())
{
    QElapsedTimer clock;
    clock.start();
    const bool joined = announces ? client.join(port, init, token) : client.connectTo(port) && client.receiveInit(init);
    return joined ? clock.elapsed() : -1;
}

std::string flipped(const std::string &token)
{
    std::string wrong = token;
    wrong[0] = static_cast<char>(wrong[0] ^ 0x01);
    return wrong;
}

} // namespace

class TestServerRejoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wrongTokenGetsAFreshSeat_data();
    void wrongTokenGetsAFreshSeat();
    void tokenIsRefusedAfterTheWindow();
    void lastPlayerLeavingEndsTheGameAfterTheWindow();
    void spectatorSeesWhatAPlayerSees();
    void spectatorsBeyondTheLimitAreRefused();
    void spectatorKeysChangeNothing();
    void silentConnectionsAreDropped();
    void unfinishedConnectsFreeTheirSlots();
    void halfOpenHandshakesKeepNobodyOut_data();
    void halfOpenHandshakesKeepNobodyOut();
};

void TestServerRejoin::initTestCase()
{
    serverMode = true;
    QVERIFY(enet_initialize() == 0);
}

void TestServerRejoin::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerRejoin::wrongTokenGetsAFreshSeat_data()
{
    QTest::addColumn<bool>("flipRedsToken");
    QTest::newRow("red's token with one bit wrong") << true;
    QTest::newRow("made-up token") << false;
}

void TestServerRejoin::wrongTokenGetsAFreshSeat()
{
    QFETCH(bool, flipRedsToken);
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 3 --bots 1").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient red;
    ProtoBuf::Init init;
    QVERIFY(red.join(port, &init));
    QCOMPARE(init.color(), 1u);

    const std::string token = flipRedsToken ? flipped(init.rejoin_token()) : std::string(16, 'x');
    ProtocolClient other;
    ProtoBuf::Init fresh;
    QVERIFY(other.join(port, &fresh, token));
    QCOMPARE(fresh.color(), 2u);
    QVERIFY(!fresh.spectator());
    QVERIFY(fresh.rejoin_token() != init.rejoin_token());
    QVERIFY(server.waitForLineStartingWith("[Connect] New Player: color=blue, address=127.0.0.1:", 3000));
    QCOMPARE(server.linesStartingWith("[Connect] Rejoin refused: unknown or expired token").size(), 1);
    // Red still plays its seat.
    ProtoBuf::MapUpdate update;
    QVERIFY(red.receiveUpdate(&update));
    QCOMPARE(update.eating_order_size(), 4);
}

void TestServerRejoin::tokenIsRefusedAfterTheWindow()
{
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 3 --bots 1 --rejoin-seconds 1").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient red;
    ProtocolClient blue;
    ProtoBuf::Init init;
    QVERIFY(red.join(port, &init));
    ProtoBuf::Init blueInit;
    QVERIFY(blue.join(port, &blueInit));
    QCOMPARE(blueInit.color(), 2u);
    ProtoBuf::MapUpdate update;
    QVERIFY(red.receiveUpdate(&update));

    blue.disconnect();
    QVERIFY(server.waitForLine("[Connect] Seat color=blue kept 1 seconds for a rejoin", 5000));
    QVERIFY(server.waitForLine("[Connect] Rejoin window closed: color=blue", 5000));

    // Too late: a new connection, which in a running game can only watch.
    ProtocolClient late;
    QVERIFY(late.join(port, &init, blueInit.rejoin_token()));
    QVERIFY(init.spectator());
    QCOMPARE(init.color(), 0u);
    QVERIFY(!init.has_rejoin_token());
    QVERIFY(server.waitForLineStartingWith("[Connect] New Spectator", 3000));
    QCOMPARE(server.linesStartingWith("[Connect] Rejoin refused").size(), 1);
    QCOMPARE(server.linesStartingWith("[Connect] Player rejoined").size(), 0);
}

void TestServerRejoin::lastPlayerLeavingEndsTheGameAfterTheWindow()
{
    ServerProcess server;
    QVERIFY(
        server.start(QStringLiteral("--maxplayers 3 --bots 2 --rounds 0 --rejoin-seconds 2").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient red;
    ProtoBuf::Init init;
    QVERIFY(red.join(port, &init));
    ProtoBuf::MapUpdate update;
    QVERIFY(red.receiveUpdate(&update));

    // Gone and back within the window: the game goes on.
    red.disconnect();
    QVERIFY(server.waitForLine("[Connect] No more real players left. Waiting 2 seconds for a rejoin...", 5000));
    ProtocolClient back;
    QVERIFY(back.join(port, &init, init.rejoin_token()));
    QCOMPARE(init.color(), 1u);
    QVERIFY(back.receiveUpdate(&update));
    QVERIFY(update.round_in_progress());
    QTest::qWait(2500);
    server.poll();
    QVERIFY(server.isRunning());

    // Gone for good: the server ends once the window has closed.
    back.disconnect();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(server.waitForExit(10000));
    QVERIFY2(clock.elapsed() >= 1800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(server.exitCode(), 0);
    const QStringList connects = server.linesStartingWith("[Connect]");
    QCOMPARE(
        connects.mid(connects.size() - 5).join('\n'),
        QStringList({"[Connect] Actor color=red is now a bot", "[Connect] Seat color=red kept 2 seconds for a rejoin",
                     "[Connect] No more real players left. Waiting 2 seconds for a rejoin...",
                     "[Connect] Rejoin window closed: color=red", "[Connect] No more real players left. Exiting..."})
            .join('\n'));
}

void TestServerRejoin::spectatorSeesWhatAPlayerSees()
{
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 3 --bots 2 --rounds 0").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient player;
    ProtoBuf::Init init;
    QVERIFY(player.connectTo(port));
    QVERIFY(player.receiveInit(&init));
    SceneFollower seated;
    ProtoBuf::MapUpdate update;
    QVERIFY(awaitPlay(player, &update, &seated));

    ProtocolClient watcher;
    ProtoBuf::Init watching;
    QVERIFY(watcher.join(port, &watching));
    QVERIFY(watching.spectator());
    QCOMPARE(watching.color(), 0u);
    QCOMPARE(watching.maxplayers(), 3u);
    QVERIFY(!watching.has_rejoin_token());
    ProtoBuf::MapUpdate snapshot;
    QVERIFY(watcher.receiveUpdate(&snapshot));
    QVERIFY(snapshot.round_in_progress());
    QCOMPARE(snapshot.eating_order_size(), 4);
    SceneFollower watched;
    watched.apply(snapshot);

    // The snapshot is the player's scene after one of its updates; from then
    // on both get the very same updates.
    QList<ProtoBuf::MapUpdate> playerUpdates;
    bool matched = seated.cells() == watched.cells();
    for (int i = 0; i < 8 && !matched; ++i) {
        QVERIFY(player.receiveUpdate(&update));
        seated.apply(update);
        matched = seated.cells() == watched.cells();
    }
    QVERIFY(matched);
    QCOMPARE(QList<quint32>(snapshot.game_points().begin(), snapshot.game_points().end()),
             QList<quint32>(update.game_points().begin(), update.game_points().end()));
    for (int i = 0; i < 12; ++i) {
        ProtoBuf::MapUpdate seen;
        QVERIFY(player.receiveUpdate(&update));
        QVERIFY(watcher.receiveUpdate(&seen));
        QCOMPARE(cellsOf(seen), cellsOf(update));
        QCOMPARE(seen.SerializeAsString(), update.SerializeAsString());
        seated.apply(update);
        watched.apply(seen);
        QCOMPARE(watched.cells(), seated.cells());
    }
    watcher.disconnect();
    QVERIFY(server.waitForLineStartingWith("[Connect] Spectator left: address=127.0.0.1:", 3000));
    QCOMPARE(server.linesStartingWith("[Connect] New Spectator: address=127.0.0.1:").size(), 1);
    QVERIFY(server.linesStartingWith("[Connect] New Spectator").first().endsWith(", spectators=1/8"));
    QCOMPARE(server.linesStartingWith("[Connect] Spectator left").size(), 1);
}

void TestServerRejoin::spectatorsBeyondTheLimitAreRefused()
{
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 1 --rounds 0 --spectators 8").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient player;
    ProtoBuf::Init init;
    QVERIFY(player.connectTo(port));
    QVERIFY(player.receiveInit(&init));

    std::vector<std::unique_ptr<ProtocolClient>> watchers;
    // Everyone already in answers the server, which drops the silent.
    auto keepAlive = [&] {
        QByteArray payload;
        while (player.receive(&payload, 0)) {
        }
        for (const auto &watcher : watchers) {
            while (watcher->receive(&payload, 0)) {
            }
        }
    };
    for (int i = 0; i < 8; ++i) {
        watchers.emplace_back(new ProtocolClient);
        QVERIFY(watchers.back()->join(port, &init));
        QVERIFY(init.spectator());
        keepAlive();
    }
    ProtocolClient ninth;
    QVERIFY(ninth.connectAndIntroduce(port));
    QVERIFY(!ninth.receiveInit(&init));
    QVERIFY(!ninth.isConnected());
    QCOMPARE(ninth.disconnectData(), disconnectData(DisconnectReason::NoSeatLeft));
    keepAlive();

    // A place that comes free is taken again.
    watchers.front()->disconnect();
    QTest::qWait(600);
    ProtocolClient next;
    QVERIFY(next.join(port, &init));
    QVERIFY(init.spectator());
    QVERIFY(server.waitForLineStartingWith("[Connect] Spectator left", 3000));
    QCOMPARE(server.linesStartingWith("[Connect] Refused: no seat left").size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT((server.poll(10), server.linesStartingWith("[Connect] New Spectator").size()), 9, 3000);
}

void TestServerRejoin::spectatorKeysChangeNothing()
{
    // One seat and no bots: a figure nobody steers stays where it is.
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 1 --rounds 0 --nocolorblocks").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    ProtocolClient player;
    ProtoBuf::Init init;
    QVERIFY(player.connectTo(port));
    QVERIFY(player.receiveInit(&init));
    ProtoBuf::MapUpdate update;
    QVERIFY(player.receiveUpdate(&update));
    QPoint start(-1, -1);
    for (int i = 0; i < update.field_size(); ++i) {
        if (update.field(i) & Cell::Actor)
            start = QPoint(i / MapHeight, i % MapHeight);
    }
    QVERIFY(start.x() >= 0);

    ProtocolClient watcher;
    QVERIFY(watcher.join(port, &init));
    QVERIFY(init.spectator());
    const quint32 keys[] = {0x400, 0x800, 0x1000, 0x2000};
    for (int tick = 0; tick < 19 + 12; ++tick) {
        QVERIFY(watcher.sendDirection(keys[tick % 4]));
        QVERIFY(watcher.sendBytes(QByteArray("\xff\xff\xff", 3)));
        QVERIFY(player.receiveUpdate(&update, 1000));
        for (int i = 0; i < update.field_size(); ++i) {
            if (update.field(i) & Cell::Actor)
                QCOMPARE(QPoint(i / MapHeight, i % MapHeight), start);
        }
        ProtoBuf::MapUpdate seen;
        watcher.receiveUpdate(&seen, 0);
    }
    server.poll();
    QVERIFY(!server.errorOutput().contains("Invalid packet"));
}

void TestServerRejoin::silentConnectionsAreDropped()
{
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 3 --bots 2").split(QLatin1Char(' '))));
    const quint16 port = server.port();

    // Announces a first message and never sends one.
    ProtocolClient silent;
    QVERIFY(silent.connectTo(port, 3000, ConnectData::SendsFirstMessage));
    QElapsedTimer clock;
    clock.start();
    ProtoBuf::Init init;
    // It has eight seconds, as a client on a lossy link may need them.
    QVERIFY(!silent.receiveInit(&init, 12000));
    QVERIFY(!silent.isConnected());
    QVERIFY2(clock.elapsed() >= 7500, qPrintable(QString::number(clock.elapsed())));

    // Sends one that is no message at all.
    ProtocolClient garbled;
    QVERIFY(garbled.connectTo(port, 3000, ConnectData::SendsFirstMessage));
    QVERIFY(garbled.sendBytes(QByteArray("\x08", 1)));
    QVERIFY(!garbled.receiveInit(&init, 3000));
    QVERIFY(!garbled.isConnected());

    // Neither took the seat.
    ProtocolClient player;
    QVERIFY(player.join(port, &init));
    QCOMPARE(init.color(), 1u);
    server.poll(100);
    QCOMPARE(server.linesStartingWith("[Connect] Dropped: handshake not finished in time").size(), 1);
    QCOMPARE(server.linesStartingWith("[Connect] Dropped: invalid first message").size(), 1);
}

void TestServerRejoin::unfinishedConnectsFreeTheirSlots()
{
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 1 --spectators 0").split(QLatin1Char(' '))));
    const quint16 port = server.port();

    // Each asks to connect and never answers the server's reply.
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetHost *halfOpen[2];
    for (ENetHost *&host : halfOpen) {
        host = enet_host_create(nullptr, 1, 1, 0, 0);
        QVERIFY(host);
        QVERIFY(enet_host_connect(host, &address, 1, 0));
        enet_host_flush(host);
    }
    QElapsedTimer clock;
    clock.start();
    while (server.linesStartingWith("[Connect] Dropped: handshake not finished in time").size() < 2
           && clock.elapsed() < 8000)
        server.poll(100);
    QCOMPARE(server.linesStartingWith("[Connect] Dropped: handshake not finished in time").size(), 2);

    ProtocolClient later;
    QVERIFY(later.connectTo(port));
    ProtoBuf::Init init;
    QVERIFY(later.receiveInit(&init));
    QCOMPARE(init.color(), 1u);
    for (ENetHost *host : halfOpen)
        enet_host_destroy(host);
}

void TestServerRejoin::halfOpenHandshakesKeepNobodyOut_data()
{
    QTest::addColumn<int>("sockets");
    QTest::addColumn<int>("perSecond");
    QTest::newRow("ten a second from one socket") << 1 << 10;
    // More than the server has slots for connections in the making.
    QTest::newRow("fifty a second, a socket for each") << 600 << 50;
}

// Connect requests that are never finished: the players still get their
// seats, every spectator place can be taken, and a dropped player gets its
// seat back, each within the client's own time-outs.
void TestServerRejoin::halfOpenHandshakesKeepNobodyOut()
{
    QFETCH(int, sockets);
    QFETCH(int, perSecond);
    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--maxplayers 3 --bots 1 --rounds 0").split(QLatin1Char(' '))));
    const quint16 port = server.port();
    HalfOpenFlood flood(port, sockets, perSecond, sockets == 1 ? 300 : sockets);
    flood.start();
    // The slots the server had fill up within the first second and a half.
    QTest::qWait(2000);

    QStringList figures;
    ProtoBuf::Init init;
    ProtocolClient red;
    const qint64 redJoined = timeToJoin(red, port, &init, false);
    figures << QStringLiteral("red %1").arg(redJoined);
    auto blue = std::make_unique<ProtocolClient>();
    const qint64 blueJoined = timeToJoin(*blue, port, &init, true);
    figures << QStringLiteral("blue %1").arg(blueJoined);
    const std::string token = init.rejoin_token();
    QVector<qint64> joins{redJoined, blueJoined};
    QVERIFY2(!joins.contains(-1), qPrintable(figures.join(QStringLiteral(", "))));

    std::vector<std::unique_ptr<ProtocolClient>> watchers;
    for (int watcher = 0; watcher < 8; ++watcher) {
        watchers.push_back(std::make_unique<ProtocolClient>());
        joins << timeToJoin(*watchers.back(), port, &init, true);
        figures << QStringLiteral("watcher %1").arg(joins.last());
        QVERIFY(joins.last() < 0 || init.spectator());
    }
    blue->abandon();
    blue = std::make_unique<ProtocolClient>();
    joins << timeToJoin(*blue, port, &init, true, token);
    figures << QStringLiteral("rejoin %1").arg(joins.last());
    QVERIFY(joins.last() < 0 || init.color() == 2u);

    flood.requestInterruption();
    flood.wait();
    qInfo("time to join under %d unfinished connects (ms): %s", int(flood.requestsSent()),
          qPrintable(figures.join(QStringLiteral(", "))));
    QVERIFY2(!joins.contains(-1), qPrintable(figures.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestServerRejoin)
#include "tst_serverrejoin.moc"
