// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/freeport.h"
#include "protocolclient.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <enet/enet.h>

#include <csignal>

namespace {
// The REST side of the Agones SDK sidecar: answers GET /gameserver with the
// game server in its state, every other call with an empty JSON object, and
// keeps the paths and bodies in the order they came.
class FakeSdk : public QObject
{
public:
    FakeSdk()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server.serverPort(); }

    QStringList calls;
    QStringList methods;
    QStringList bodies;
    QByteArray state = "Ready";

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = pending[socket];
        request += socket->readAll();
        const int headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QRegularExpression lengthHeader(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
        const int length = lengthHeader.match(QString::fromLatin1(request.left(headerEnd))).captured(1).toInt();
        if (request.size() < headerEnd + 4 + length)
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        calls.append(path);
        methods.append(QString::fromLatin1(request.left(request.indexOf(' '))));
        bodies.append(QString::fromUtf8(request.mid(headerEnd + 4, length)));
        pending.remove(socket);
        const QByteArray body
            = path == QLatin1String("/gameserver") ? "{\"status\": {\"state\": \"" + state + "\"}}" : QByteArray("{}");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};
}

// The adapter between one game server and the Agones SDK: Ready once the
// server reports ready, Allocated with the first player, Healthy while the
// server's watchdog pings come, the players seated as a label and a counter
// that the fleet adds up, an allocated
// game that nobody reaches ended, and Shutdown when the game is over,
// whatever way it ended.
class TestAgonesAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeGame();
    void stoppedServerIsNotHealthy();
    void allocatedGameThatNobodyReaches();
    void serverThatCannotStart();

private:
    void startAdapter(QProcess &adapter, quint16 port, const QStringList &arguments,
                      const QString &allocatedSeconds = QStringLiteral("120"));
    // The server's process, as the adapter names it.
    static pid_t serverProcess(QProcess &adapter, QString *output);
    // The bodies of the calls that changed the counter "players", in order.
    QStringList playerCounterUpdates() const;

    FakeSdk sdk;
};

void TestAgonesAdapter::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
    QVERIFY(sdk.listen());
}

void TestAgonesAdapter::cleanupTestCase()
{
    enet_deinitialize();
}

void TestAgonesAdapter::startAdapter(QProcess &adapter, quint16 port, const QStringList &arguments,
                                     const QString &allocatedSeconds)
{
    sdk.calls.clear();
    sdk.methods.clear();
    sdk.bodies.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AGONES_SDK_HTTP_PORT"), QString::number(sdk.port()));
    environment.insert(QStringLiteral("CHOMPO_SERVER"),
                       qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/server"));
    environment.insert(QStringLiteral("CHOMPO_PORT"), QString::number(port));
    environment.insert(QStringLiteral("CHOMPO_HEALTH_SECONDS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("CHOMPO_ALLOCATED_SECONDS"), allocatedSeconds);
    adapter.setProcessEnvironment(environment);
    adapter.setProcessChannelMode(QProcess::MergedChannels);
    adapter.start(qEnvironmentVariable("CHOMPO_SOURCE_DIR") + QStringLiteral("/deploy/agones/chompo-agones"),
                  arguments);
}

QStringList TestAgonesAdapter::playerCounterUpdates() const
{
    QStringList updates;
    for (int call = 0; call < sdk.calls.size(); ++call) {
        if (sdk.calls.at(call) == QLatin1String("/v1beta1/counters/players")
            && sdk.methods.at(call) == QLatin1String("PATCH"))
            updates << sdk.bodies.at(call);
    }
    return updates;
}

void TestAgonesAdapter::wholeGame()
{
    const quint16 port = freeUdpPort();
    QProcess adapter;
    // One seat for a player beside two bots. Without a rejoin window the
    // last player's leaving ends the game at once.
    startAdapter(adapter, port, {"--maxplayers", "3", "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0"});
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.contains(QStringLiteral("/ready")), 15000);
    QVERIFY(!sdk.calls.contains(QStringLiteral("/allocate")));

    ProtocolClient player;
    QVERIFY(player.connectTo(port));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.contains(QStringLiteral("/allocate")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.count(QStringLiteral("/health")) >= 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sdk.bodies.contains(QStringLiteral("{\"key\": \"players\", \"value\": \"1\"}")), 5000);
    QCOMPARE(sdk.calls.at(sdk.bodies.indexOf(QStringLiteral("{\"key\": \"players\", \"value\": \"0\"}"))),
             QStringLiteral("/metadata/label"));
    // The counter's capacity is the seat the bots leave, not the three
    // seats that the line of the running game names.
    QTRY_COMPARE_WITH_TIMEOUT(playerCounterUpdates(),
                              QStringList({"{\"capacity\": 1}", "{\"count\": 0}", "{\"count\": 1}"}), 5000);

    // The last player leaving ends the game.
    player.disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    const QString output = QString::fromLocal8Bit(adapter.readAll());
    QVERIFY2(output.contains(QStringLiteral("[Connect] No more real players left. Exiting...")), qPrintable(output));
    QCOMPARE(adapter.exitCode(), 0);
    QCOMPARE(sdk.calls.count(QStringLiteral("/ready")), 1);
    QCOMPARE(sdk.calls.count(QStringLiteral("/allocate")), 1);
    QCOMPARE(sdk.calls.last(), QStringLiteral("/shutdown"));
    QVERIFY(sdk.calls.indexOf(QStringLiteral("/ready")) < sdk.calls.indexOf(QStringLiteral("/allocate")));
}

pid_t TestAgonesAdapter::serverProcess(QProcess &adapter, QString *output)
{
    const QRegularExpression named(QStringLiteral("chompo-server runs as process (\\d+)"));
    QElapsedTimer clock;
    for (clock.start(); clock.elapsed() < 10000; QTest::qWait(50)) {
        *output += QString::fromLocal8Bit(adapter.readAll());
        const QRegularExpressionMatch match = named.match(*output);
        if (match.hasMatch())
            return static_cast<pid_t>(match.captured(1).toInt());
    }
    return 0;
}

void TestAgonesAdapter::stoppedServerIsNotHealthy()
{
    QProcess adapter;
    startAdapter(adapter, freeUdpPort(), {"--maxplayers", "1", "--rounds", "0"});
    QString output;
    const pid_t server = serverProcess(adapter, &output);
    QVERIFY2(server > 0, qPrintable(output));
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.count(QStringLiteral("/health")) >= 2, 10000);

    // A live process that no longer ticks is no longer healthy.
    QCOMPARE(::kill(server, SIGSTOP), 0);
    QTest::qWait(2500);
    const int healthCalls = sdk.calls.count(QStringLiteral("/health"));
    QTest::qWait(3000);
    QCOMPARE(sdk.calls.count(QStringLiteral("/health")), healthCalls);
    QCOMPARE(::kill(server, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.count(QStringLiteral("/health")) > healthCalls, 5000);

    adapter.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    QCOMPARE(adapter.exitCode(), 0);
    QCOMPARE(sdk.calls.last(), QStringLiteral("/shutdown"));
}

void TestAgonesAdapter::allocatedGameThatNobodyReaches()
{
    QProcess adapter;
    sdk.state = "Allocated";
    startAdapter(adapter, freeUdpPort(), {"--maxplayers", "1", "--rounds", "0"}, QStringLiteral("3"));
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.contains(QStringLiteral("/ready")), 15000);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    sdk.state = "Ready";
    const QString output = QString::fromLocal8Bit(adapter.readAll());
    QVERIFY2(output.contains(QStringLiteral("[Agones] Allocated, but no player came in 3 seconds: ending the game")),
             qPrintable(output));
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(adapter.exitCode(), 0);
    QCOMPARE(sdk.calls.last(), QStringLiteral("/shutdown"));
}

void TestAgonesAdapter::serverThatCannotStart()
{
    QProcess adapter;
    startAdapter(adapter, freeUdpPort(), {"--maxplayers", "2"});
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    QCOMPARE(adapter.exitCode(), 1);
    QVERIFY(!sdk.calls.contains(QStringLiteral("/ready")));
    QCOMPARE(sdk.calls.value(sdk.calls.size() - 1), QStringLiteral("/shutdown"));
}

QTEST_MAIN(TestAgonesAdapter)
#include "tst_agonesadapter.moc"
