// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"
#include "firstprotocol.pb.h"
#include "fixtures/serverprocess.h"
#include "gameverifier.h"
#include "model/map.h"
#include "net/compactupdate.h"
#include "net/handshake.h"
#include "net/recordingfile.h"
#include "protocolclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

constexpr enet_uint32 CompactData = ConnectData::SendsFirstMessage | ConnectData::ReadsCompactUpdates;
// A seed whose maze puts red near its hunter, so that steered rounds end soon.
constexpr int ShortGameSeed = 7;

// Connects asking for compact updates and says its first message: no
// direction, and the token when one is given.
bool connectCompact(ProtocolClient &client, quint16 port, enet_uint32 data, const std::string &token = std::string())
{
    ProtoBuf::ClientUpdate hello;
    hello.set_new_direction(0);
    if (!token.empty())
        hello.set_rejoin_token(token);
    return client.connectTo(port, 3000, data) && client.send(hello);
}

// The whole update a compact update stands for, in the bytes protobuf gives
// it; countdowns, which only their readers get, left out.
QByteArray wholeBytes(CompactUpdateReader &reader, const QByteArray &bytes)
{
    ProtoBuf::MapUpdate update;
    if (!update.ParseFromArray(bytes.constData(), bytes.size()) || !reader.expand(update))
        return QByteArray();
    update.clear_coming_colors();
    update.clear_fading_colors();
    return QByteArray::fromStdString(update.SerializeAsString());
}

// Reads every client's packets at once, so that none goes silent, until
// done() or timeout ms have passed. Each client's packets are appended to
// its list as they came.
bool readUntil(const QList<ProtocolClient *> &clients, ServerProcess &server, QList<QList<QByteArray>> &received,
               const std::function<bool()> &done, int timeout = 40000)
{
    while (received.size() < clients.size())
        received << QList<QByteArray>();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout)
            return false;
        server.poll();
        for (int i = 0; i < clients.size(); ++i) {
            QByteArray payload;
            if (clients.at(i)->isConnected() && clients.at(i)->receive(&payload, 5))
                received[i] << payload;
        }
    }
    return true;
}

// The recorded updates, as every peer that asked for nothing got them.
QList<QByteArray> recordedUpdates(const QString &directory)
{
    const QStringList files = QDir(directory).entryList({"*.chompo"}, QDir::Files);
    if (files.size() != 1)
        return {};
    RecordingReader recording;
    if (!recording.open(QDir(directory).filePath(files.first())))
        return {};
    QList<QByteArray> updates;
    ProtoBuf::RecordedEvent event;
    while (recording.next(&event) == RecordingReader::Result::Record) {
        if (event.has_map_update())
            updates << QByteArray::fromStdString(event.map_update());
    }
    return updates;
}

} // namespace

// A client may ask for compact updates: after a round's first update and a
// snapshot it gets only the cells that changed, and it sees exactly the game
// that every other peer sees in whole grids, which stay as they always were.
class TestServerCompactUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeGameIsTheSameForBoth_data();
    void wholeGameIsTheSameForBoth();
    void joinersStartWhole_data();
    void joinersStartWhole();
};

void TestServerCompactUpdates::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerCompactUpdates::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerCompactUpdates::wholeGameIsTheSameForBoth_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<enet_uint32>("data");
    QTest::newRow("compact") << QStringList() << CompactData;
    QTest::newRow("compact with block countdowns")
        << QStringList{"--block-warnings"} << (CompactData | ConnectData::ReadsBlockCountdowns);
}

// One peer of the first protocol and one that reads compact updates play a
// whole game of two rounds, each steering to its hunter: every update of
// the compact peer stands for the one the old peer got, byte for byte, and
// the old peer's updates are the recording's.
void TestServerCompactUpdates::wholeGameIsTheSameForBoth()
{
    QFETCH(QStringList, arguments);
    QFETCH(enet_uint32, data);
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start(QStringList{"--maxplayers", "3", "--bots", "1", "--rounds", "2", "--seed",
                                     QString::number(ShortGameSeed), "--record", directory.path()}
                         + arguments));
    ProtocolClient old;
    QByteArray init;
    QVERIFY(old.connectTo(server.port()));
    QVERIFY(old.receive(&init));
    ProtocolClient compact;
    QVERIFY(connectCompact(compact, server.port(), data));
    QVERIFY(compact.receive(&init));

    const QList<ProtocolClient *> clients{&old, &compact};
    QList<Chaser> chasers{Chaser(1), Chaser(2)};
    CompactUpdateReader steeringReader;
    QList<QList<QByteArray>> received;
    QList<int> steered{0, 0};
    const auto steerAndCheck = [&]() {
        for (int i = 0; i < clients.size(); ++i) {
            for (; steered[i] < received[i].size(); ++steered[i]) {
                ProtoBuf::MapUpdate update;
                const QByteArray &bytes = received[i].at(steered[i]);
                if (!update.ParseFromArray(bytes.constData(), bytes.size())
                    || (i == 1 && !steeringReader.expand(update)))
                    return true;
                chasers[i].apply(update);
                const Direction step = chasers[i].nextStep();
                if (step != Direction::None)
                    clients[i]->sendDirection(directionToBits(step, 0));
            }
        }
        return !old.isConnected() && !compact.isConnected();
    };
    QVERIFY2(readUntil(clients, server, received, steerAndCheck, 150000), qPrintable(server.output()));
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);

    const QList<QByteArray> &oldUpdates = received.at(0);
    const QList<QByteArray> &compactUpdates = received.at(1);
    QCOMPARE(recordedUpdates(directory.path()), oldUpdates);
    QCOMPARE(compactUpdates.size(), oldUpdates.size());
    CompactUpdateReader reader;
    int roundStarts = 0;
    int compactOnes = 0;
    qint64 oldBytes = 0;
    qint64 compactBytes = 0;
    for (int i = 0; i < oldUpdates.size(); ++i) {
        FirstProtocol::MapUpdate firstUpdate;
        QVERIFY(firstUpdate.ParseFromArray(oldUpdates.at(i).constData(), oldUpdates.at(i).size()));
        QCOMPARE(firstUpdate.field_size(), MapWidth * MapHeight);
        ProtoBuf::MapUpdate raw;
        QVERIFY(raw.ParseFromArray(compactUpdates.at(i).constData(), compactUpdates.at(i).size()));
        if (raw.eating_order_size() > 0) {
            ++roundStarts;
            QVERIFY(!raw.changes_only());
            QCOMPARE(raw.field_size(), MapWidth * MapHeight);
        }
        compactOnes += raw.changes_only();
        QCOMPARE(wholeBytes(reader, compactUpdates.at(i)), oldUpdates.at(i));
        oldBytes += oldUpdates.at(i).size();
        compactBytes += compactUpdates.at(i).size();
    }
    QCOMPARE(roundStarts, 2);
    QCOMPARE(compactOnes, oldUpdates.size() - roundStarts);
    qInfo("%d updates: %lld bytes whole, %lld compact", static_cast<int>(oldUpdates.size()), oldBytes, compactBytes);
    QVERIFY(compactBytes * 4 < oldBytes);
    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    QVERIFY(GameVerifier::verify(directory.filePath(files.first())) != GameVerifier::Differs);
}

void TestServerCompactUpdates::joinersStartWhole_data()
{
    QTest::addColumn<bool>("rejoins");
    QTest::newRow("spectator") << false;
    QTest::newRow("player rejoining") << true;
}

// A client that comes into a round under way, as a spectator or with its
// seat's token, gets the round's state whole and then compact updates that
// stand for the very updates the old peer goes on getting.
void TestServerCompactUpdates::joinersStartWhole()
{
    QFETCH(bool, rejoins);
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--seed", "5"}));
    ProtocolClient old;
    QByteArray init;
    QVERIFY(old.connectTo(server.port()));
    QVERIFY(old.receive(&init));
    ProtocolClient seated;
    QVERIFY(connectCompact(seated, server.port(), CompactData));
    ProtoBuf::Init seatedInit;
    QVERIFY(seated.receiveInit(&seatedInit));
    QVERIFY(!seatedInit.rejoin_token().empty());

    // Into play, past the opening pause.
    QList<QList<QByteArray>> received;
    QVERIFY(readUntil({&old, &seated}, server, received,
                      [&] { return received.at(0).size() >= 25 && received.at(1).size() >= 25; }));
    if (rejoins)
        seated.abandon();
    ProtocolClient joiner;
    QVERIFY(connectCompact(joiner, server.port(), CompactData, rejoins ? seatedInit.rejoin_token() : std::string()));
    ProtoBuf::Init joinerInit;
    QVERIFY(joiner.receiveInit(&joinerInit));
    QCOMPARE(joinerInit.spectator(), !rejoins);
    QList<QList<QByteArray>> later;
    QVERIFY(readUntil({&old, &joiner}, server, later,
                      [&] { return later.at(1).size() >= 30 && later.at(0).size() >= 35; }));

    const QList<QByteArray> &joined = later.at(1);
    ProtoBuf::MapUpdate snapshot;
    QVERIFY(snapshot.ParseFromArray(joined.first().constData(), joined.first().size()));
    QVERIFY(snapshot.round_in_progress());
    QVERIFY(!snapshot.changes_only());
    QCOMPARE(snapshot.field_size(), MapWidth * MapHeight);
    QVERIFY(snapshot.round_points_size() > 0);

    CompactUpdateReader reader;
    QVERIFY(!wholeBytes(reader, joined.first()).isEmpty());
    QList<QByteArray> stood;
    int withCells = 0;
    for (int i = 1; i < joined.size(); ++i) {
        ProtoBuf::MapUpdate raw;
        QVERIFY(raw.ParseFromArray(joined.at(i).constData(), joined.at(i).size()));
        QVERIFY(raw.changes_only());
        withCells += raw.changed_cells_size() > 0;
        stood << wholeBytes(reader, joined.at(i));
        QVERIFY(!stood.last().isEmpty());
    }
    QVERIFY(withCells > 0);
    // The old peer got the same run of updates, from the tick after the join.
    const QList<QByteArray> &oldUpdates = later.at(0);
    bool found = false;
    for (int start = 0; !found && start + stood.size() <= oldUpdates.size(); ++start)
        found = oldUpdates.mid(start, stood.size()) == stood;
    QVERIFY(found);
}

QTEST_MAIN(TestServerCompactUpdates)
#include "tst_servercompactupdates.moc"
