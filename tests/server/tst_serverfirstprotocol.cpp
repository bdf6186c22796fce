// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"
#include "firstprotocol.pb.h"
#include "fixtures/serverprocess.h"
#include "model/map.h"
#include "net/handshake.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// A seed whose maze puts red near its hunter, so that the steered rounds end
// soon.
constexpr int ShortGameSeed = 7;
// Ticks of every round's opening pause: the opening sound ends 4560 ms after
// the round's grid, between the 18th tick and the 19th.
constexpr int OpeningZeroTicks = 18;

bool allZero(const ProtoBuf::MapUpdate &update)
{
    for (quint32 word : update.field()) {
        if (word != 0)
            return false;
    }
    return true;
}

// Connects as a client of the first protocol does: connect data 0 and nothing
// sent before its Init, which it reads as it came.
bool connectTheFirstWay(ProtocolClient &client, quint16 port, QByteArray *init)
{
    return client.connectTo(port) && client.receive(init);
}

} // namespace

// A peer that knows only the first protocol sees the game as it was designed:
// its Init, the end of a game it left, the pace of every round.
class TestServerFirstProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void initHoldsOnlyTheFirstFields_data();
    void initHoldsOnlyTheFirstFields();
    void onlyCountdownReadersAreToldTheRounds();
    void lastPlayerLeavingEndsTheGameAtOnce_data();
    void lastPlayerLeavingEndsTheGameAtOnce();
    void everyRoundOpensOnItsOwnSchedule();
};

void TestServerFirstProtocol::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerFirstProtocol::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerFirstProtocol::initHoldsOnlyTheFirstFields_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("players");
    QTest::addColumn<QByteArray>("lastInit");
    // color = 1, maxplayers = 3, and nothing else.
    QTest::newRow("one player, two bots")
        << QStringList{"--maxplayers", "3", "--bots", "2"} << 1 << QByteArray("\x08\x01\x10\x03", 4);
    QTest::newRow("second of two players")
        << QStringList{"--maxplayers", "3", "--bots", "1"} << 2 << QByteArray("\x08\x02\x10\x03", 4);
    QTest::newRow("one seat") << QStringList{"--maxplayers", "1"} << 1 << QByteArray("\x08\x01\x10\x01", 4);
}

void TestServerFirstProtocol::initHoldsOnlyTheFirstFields()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, players);
    QFETCH(QByteArray, lastInit);
    ServerProcess server;
    QVERIFY(server.start(arguments));
    QList<ProtocolClient *> clients;
    QByteArray init;
    for (int player = 0; player < players; ++player) {
        clients << new ProtocolClient;
        QVERIFY(connectTheFirstWay(*clients.last(), server.port(), &init));
    }
    QCOMPARE(init.toHex(' '), lastInit.toHex(' '));
    FirstProtocol::Init decoded;
    QVERIFY(decoded.ParseFromArray(init.constData(), init.size()));
    QCOMPARE(QByteArray::fromStdString(decoded.SerializeAsString()), init);
    qDeleteAll(clients);
}

// A game of three rounds: the client that reads countdowns learns their
// number from its Init; a client of the first protocol gets the bytes it
// always got, and one that only sends a first message gets no count.
void TestServerFirstProtocol::onlyCountdownReadersAreToldTheRounds()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "1", "--rounds", "3"}));
    ProtocolClient first;
    QByteArray firstInit;
    QVERIFY(connectTheFirstWay(first, server.port(), &firstInit));
    QCOMPARE(firstInit.toHex(' '), QByteArray("\x08\x01\x10\x04", 4).toHex(' '));

    ProtocolClient introduced;
    ProtoBuf::Init introducedInit;
    QVERIFY(introduced.join(server.port(), &introducedInit));
    QCOMPARE(introducedInit.color(), 2u);
    QVERIFY(!introducedInit.has_rounds());
    QVERIFY(introducedInit.has_rejoin_token());

    ProtocolClient reader;
    QVERIFY(reader.connectTo(server.port(), 3000, ConnectData::SendsFirstMessage | ConnectData::ReadsBlockCountdowns));
    QVERIFY(reader.sendDirection(0));
    ProtoBuf::Init readerInit;
    QVERIFY(reader.receiveInit(&readerInit));
    QCOMPARE(readerInit.color(), 4u);
    QVERIFY(readerInit.has_rounds());
    QCOMPARE(readerInit.rounds(), 3u);
    // Apart from the count, the reader's Init is the one the introduced
    // client got.
    readerInit.clear_rounds();
    QCOMPARE(readerInit.ByteSizeLong(), introducedInit.ByteSizeLong());
}

void TestServerFirstProtocol::lastPlayerLeavingEndsTheGameAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("one seat") << QStringList{"--maxplayers", "1"};
    QTest::newRow("one player, two bots") << QStringList{"--maxplayers", "3", "--bots", "2"};
}

// Nobody could take the seat back, so no rejoin is waited for: the game ends
// at the broadcast of the tick that saw the player go, as it always did.
void TestServerFirstProtocol::lastPlayerLeavingEndsTheGameAtOnce()
{
    QFETCH(QStringList, arguments);
    ServerProcess server;
    QVERIFY(server.start(arguments + QStringList{"--rounds", "0"}));
    ProtocolClient client;
    QByteArray init;
    QVERIFY(connectTheFirstWay(client, server.port(), &init));
    ProtoBuf::MapUpdate update;
    QVERIFY(client.receiveUpdate(&update));
    QVERIFY(client.receiveUpdate(&update));

    client.disconnect();
    QElapsedTimer clock;
    clock.start();
    // Well within the 60 s a seat would be kept for a rejoin.
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    qInfo("the server ended %lld ms after its last player left", clock.elapsed());
    QCOMPARE(server.exitCode(), 0);
    const QStringList connects = server.linesStartingWith("[Connect]");
    QCOMPARE(
        connects.mid(connects.size() - 2),
        QStringList({"[Connect] Actor color=red is now a bot", "[Connect] No more real players left. Exiting..."}));
    QVERIFY(server.linesStartingWith("[Connect] Seat color=red kept").isEmpty());
}

// Each round's schedule starts with its grid: the first update after it
// comes a tick later, and the opening pause holds as many ticks in every
// round. The game announces its colourings, which the peer is never told:
// of the fields added since the first protocol it gets only the names.
void TestServerFirstProtocol::everyRoundOpensOnItsOwnSchedule()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "3", "--seed", QString::number(ShortGameSeed),
                          "--block-warnings"}));
    ProtocolClient client;
    QByteArray payload;
    QVERIFY(connectTheFirstWay(client, server.port(), &payload));

    Chaser chaser(1);
    QList<int> zeroTicks;
    QList<qint64> firstGaps;
    QElapsedTimer sinceGrid;
    bool inOpening = false;
    QElapsedTimer clock;
    clock.start();
    while (client.isConnected() && clock.elapsed() < 150000) {
        server.poll();
        if (!client.receive(&payload, 100))
            continue;
        FirstProtocol::MapUpdate firstUpdate;
        QVERIFY(firstUpdate.ParseFromArray(payload.constData(), payload.size()));
        const google::protobuf::UnknownFieldSet &added = firstUpdate.GetReflection()->GetUnknownFields(firstUpdate);
        for (int i = 0; i < added.field_count(); ++i)
            QCOMPARE(added.field(i).number(), ProtoBuf::MapUpdate::kNamesFieldNumber);
        ProtoBuf::MapUpdate update;
        QVERIFY(update.ParseFromArray(payload.constData(), payload.size()));
        chaser.apply(update);
        if (update.eating_order_size() > 0) {
            sinceGrid.start();
            zeroTicks << 0;
            inOpening = true;
            continue;
        }
        if (firstGaps.size() < zeroTicks.size())
            firstGaps << sinceGrid.elapsed();
        if (inOpening && allZero(update)) {
            ++zeroTicks.last();
            continue;
        }
        inOpening = false;
        const Direction step = chaser.nextStep();
        if (step != Direction::None)
            client.sendDirection(directionToBits(step, 0));
    }
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(zeroTicks.size(), 3);
    QString gaps;
    for (qint64 gap : qAsConst(firstGaps))
        gaps += QStringLiteral(" %1").arg(gap);
    qInfo("first update after each round's grid after (ms):%s", qPrintable(gaps));
    QCOMPARE(zeroTicks, QList<int>({OpeningZeroTicks, OpeningZeroTicks, OpeningZeroTicks}));
}

QTEST_MAIN(TestServerFirstProtocol)
#include "tst_serverfirstprotocol.moc"
