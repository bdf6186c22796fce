// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstprotocol.pb.h"
#include "fixtures/serverprocess.h"
#include "model/map.h"
#include "net/recordingfile.h"
#include "protocolclient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QByteArray Secret("5f0c2a9e41d7b3086e1f2c4a9d0b7e35");
const quint32 Free = ProtoBuf::LOBBY_SEAT_FREE;
const quint32 Player = ProtoBuf::LOBBY_SEAT_PLAYER;
const quint32 Bot = ProtoBuf::LOBBY_SEAT_BOT;

// A player of the tests and every packet it received, in order.
struct Peer {
    ProtocolClient client;
    QList<QByteArray> packets;

    // The seat states of the last lobby update received, empty before one.
    QList<quint32> seats() const
    {
        const ProtoBuf::MapUpdate update = lastLobby();
        return QList<quint32>(update.seat_states().begin(), update.seat_states().end());
    }
    ProtoBuf::MapUpdate lastLobby() const
    {
        for (auto packet = packets.crbegin(); packet != packets.crend(); ++packet) {
            ProtoBuf::MapUpdate update;
            if (update.ParseFromArray(packet->constData(), packet->size()) && update.seat_states_size() > 0)
                return update;
        }
        return ProtoBuf::MapUpdate();
    }
    // A round has begun: an update with the maze and the eating order came.
    bool roundBegan() const
    {
        for (const QByteArray &packet : packets) {
            ProtoBuf::MapUpdate update;
            if (update.ParseFromArray(packet.constData(), packet.size()) && update.eating_order_size() > 0
                && update.field_size() == MapWidth * MapHeight)
                return true;
        }
        return false;
    }
};

// Serves every peer for ms milliseconds or until done() holds: a peer that
// is not served for 3 s loses its seat.
bool pump(const QList<Peer *> &peers, int ms, const std::function<bool()> &done = nullptr)
{
    QDeadlineTimer deadline(ms);
    do {
        for (Peer *peer : peers) {
            QByteArray packet;
            while (peer->client.receive(&packet, 1))
                peer->packets << packet;
        }
        if (done && done())
            return true;
    } while (!deadline.hasExpired());
    return !done;
}

ProtoBuf::ClientUpdate hello(bool lobby)
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(0);
    if (lobby)
        update.mutable_lobby();
    return update;
}

ProtoBuf::ClientUpdate request(const QByteArray &secret, bool startNow, const std::string &level = std::string())
{
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(0);
    if (!secret.isNull())
        update.set_starter_secret(secret.toStdString());
    if (startNow)
        update.mutable_lobby()->set_start_now(true);
    if (!level.empty())
        update.mutable_lobby()->set_bot_level(level);
    if (!update.has_lobby())
        update.mutable_lobby();
    return update;
}

// A server with the starting client's secret on its standard input.
bool startServer(ServerProcess &server, const QStringList &arguments, bool withSecret = true)
{
    if (withSecret)
        server.setInput(Secret + '\n');
    return server.start(arguments + (withSecret ? QStringList{"--starter-secret-stdin"} : QStringList()));
}

} // namespace

class TestServerLobby : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lobbyFollowsJoinsAndLeaves();
    void startNowIsTheStartersOnly_data();
    void startNowIsTheStartersOnly();
    void botLevelIsTheStartersToSet();
    void gameStartedNowReplays();
    void oldPeersSeeTodaysBytes();
};

void TestServerLobby::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerLobby::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerLobby::lobbyFollowsJoinsAndLeaves()
{
    ServerProcess server;
    QVERIFY(startServer(server, {"--maxplayers", "4", "--bots", "1"}));
    Peer ann;
    Peer bob;
    QVERIFY(ann.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(pump({&ann}, 3000, [&] { return ann.seats() == QList<quint32>{Player, Free, Free, Bot}; }));
    QCOMPARE(ann.lastLobby().bot_level(), std::string("normal"));
    QCOMPARE(ann.lastLobby().field_size(), 0);

    QVERIFY(ann.client.sendName("Ann"));
    QVERIFY(pump({&ann}, 3000, [&] { return ann.lastLobby().names_size() == 4 && ann.lastLobby().names(0) == "Ann"; }));

    QVERIFY(bob.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(pump({&ann, &bob}, 3000, [&] { return ann.seats() == QList<quint32>{Player, Player, Free, Bot}; }));
    QCOMPARE(bob.seats(), ann.seats());
    QVERIFY(bob.client.sendName("Bob"));
    QVERIFY(pump({&ann, &bob}, 3000, [&] { return ann.lastLobby().names(1) == "Bob"; }));

    bob.client.disconnect();
    QVERIFY(pump({&ann}, 3000, [&] { return ann.seats() == QList<quint32>{Player, Free, Free, Bot}; }));
    QVERIFY2(server.isRunning(), qPrintable(server.output()));
    QVERIFY(!ann.roundBegan());
}

void TestServerLobby::startNowIsTheStartersOnly_data()
{
    QTest::addColumn<bool>("serverHasSecret");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<bool>("starts");
    QTest::newRow("the starter's secret") << true << Secret << true;
    QTest::newRow("no secret") << true << QByteArray() << false;
    QTest::newRow("a wrong secret") << true << QByteArray(Secret).replace(0, 1, "6") << false;
    QTest::newRow("the secret cut short") << true << Secret.left(31) << false;
    QTest::newRow("a server told no secret, shown an empty one") << false << QByteArray("") << false;
}

void TestServerLobby::startNowIsTheStartersOnly()
{
    QFETCH(bool, serverHasSecret);
    QFETCH(QByteArray, shown);
    QFETCH(bool, starts);
    ServerProcess server;
    QVERIFY(startServer(server, {"--maxplayers", "3", "--rounds", "1"}, serverHasSecret));
    Peer host;
    Peer asker;
    QVERIFY(host.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(asker.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(pump({&host, &asker}, 3000, [&] { return host.seats() == QList<quint32>{Player, Player, Free}; }));

    // Asked three times: refused and logged once.
    for (int ask = 0; ask < 3; ++ask)
        QVERIFY(asker.client.send(request(shown, true)));
    if (starts) {
        QVERIFY(pump({&host, &asker}, 3000, [&] { return host.roundBegan() && asker.roundBegan(); }));
        QCOMPARE(host.seats(), (QList<quint32>{Player, Player, Bot}));
        QVERIFY(server.waitForLine("[Lobby] Starting now: bots play the free seats", 1000));
        QVERIFY(server.linesStartingWith("[Lobby] Refused").isEmpty());
        return;
    }
    pump({&host, &asker}, 1500);
    server.poll();
    QVERIFY(!host.roundBegan());
    QCOMPARE(host.seats(), (QList<quint32>{Player, Player, Free}));
    QVERIFY2(server.linesStartingWith("[Lobby] Refused: the client did not start the server").size() == 1,
             qPrintable(server.output()));
    QVERIFY(!server.standardOutput().contains(Secret));
}

void TestServerLobby::botLevelIsTheStartersToSet()
{
    ServerProcess server;
    QVERIFY(startServer(server, {"--maxplayers", "4", "--bots", "1"}));
    Peer host;
    Peer stranger;
    QVERIFY(host.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(stranger.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(pump({&host, &stranger}, 3000, [&] { return stranger.seats().size() == 4; }));

    QVERIFY(host.client.send(request(Secret, false, "hard")));
    QVERIFY(pump({&host, &stranger}, 3000, [&] { return stranger.lastLobby().bot_level() == "hard"; }));
    QVERIFY(server.waitForLine("[Lobby] Bot level: hard", 1000));
    QVERIFY(stranger.client.send(request(QByteArray(), false, "easy")));
    QVERIFY(host.client.send(request(Secret, false, "no such level")));
    pump({&host, &stranger}, 1000);
    server.poll();
    QCOMPARE(host.lastLobby().bot_level(), std::string("hard"));
    QCOMPARE(server.linesStartingWith("[Lobby] Bot level").size(), 1);
    QVERIFY(!host.roundBegan());
}

// The seats the bots took at the start and the level set in the lobby are
// in the recording, which plays the game again update for update.
void TestServerLobby::gameStartedNowReplays()
{
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(startServer(server, {"--maxplayers", "4", "--record", directory.path()}));
    Peer host;
    Peer guest;
    QVERIFY(host.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(guest.client.connectAndSay(server.port(), hello(true)));
    QVERIFY(pump({&host, &guest}, 3000, [&] { return host.seats() == QList<quint32>{Player, Player, Free, Free}; }));
    QVERIFY(host.client.send(request(Secret, true, "hard")));
    QVERIFY(pump({&host, &guest}, 5000, [&] { return host.roundBegan(); }));
    // Some play with the bots.
    pump({&host, &guest}, 3000);
    server.stop();

    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString path = directory.filePath(files.first());
    RecordingReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.header().bot_level(), std::string("hard"));
    QCOMPARE(QList<quint32>(reader.header().bot_seats().begin(), reader.header().bot_seats().end()),
             (QList<quint32>{2, 3}));
    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.outputLines().last().startsWith(QStringLiteral("verified")),
             verifier.standardOutput().constData());
}

void TestServerLobby::oldPeersSeeTodaysBytes()
{
    ServerProcess server;
    QVERIFY(startServer(server, {"--maxplayers", "4", "--rounds", "1"}));
    Peer old;
    Peer host;
    Peer watcherless;
    // The first protocol's connect: data 0, nothing sent before the Init.
    QVERIFY(old.client.connectTo(server.port()));
    QVERIFY(pump({&old}, 3000, [&] { return old.packets.size() == 1; }));
    QCOMPARE(old.packets.first().toHex(' '), QByteArray("\x08\x01\x10\x04", 4).toHex(' '));

    QVERIFY(host.client.connectAndSay(server.port(), hello(true)));
    // Today's client of the extended protocol asks for no lobby.
    QVERIFY(watcherless.client.connectAndIntroduce(server.port()));
    const QList<Peer *> everyone{&old, &host, &watcherless};
    QVERIFY(pump(everyone, 3000, [&] { return host.seats() == QList<quint32>{Player, Player, Player, Free}; }));
    QVERIFY(host.client.send(request(Secret, false, "easy")));
    QVERIFY(pump(everyone, 3000, [&] { return host.lastLobby().bot_level() == "easy"; }));
    QVERIFY(host.client.send(request(Secret, true)));
    QVERIFY(pump(everyone, 5000, [&] { return old.roundBegan() && watcherless.roundBegan(); }));

    // Between its Init and the first round nothing came to the old peers,
    // and every update holds no lobby field.
    for (const Peer *peer : {&old, &watcherless}) {
        QVERIFY(peer->packets.size() > 1);
        for (int index = 1; index < peer->packets.size(); ++index) {
            const QByteArray &packet = peer->packets.at(index);
            ProtoBuf::MapUpdate update;
            QVERIFY(update.ParseFromArray(packet.constData(), packet.size()));
            QCOMPARE(update.seat_states_size(), 0);
            QVERIFY(!update.has_bot_level());
            if (index == 1)
                QVERIFY(update.eating_order_size() > 0);
        }
    }
    FirstProtocol::MapUpdate decoded;
    const QByteArray &first = old.packets.at(1);
    QVERIFY(decoded.ParseFromArray(first.constData(), first.size()));
    QCOMPARE(old.packets.at(1), watcherless.packets.at(1));
}

QTEST_GUILESS_MAIN(TestServerLobby)
#include "tst_serverlobby.moc"
