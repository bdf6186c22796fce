#include "fixtures/serverprocess.h"
#include "net/disconnectreason.h"
#include "protocolclient.h"

#include <QtTest>

#include <csignal>

class TestServerShutdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signalEndsTheGame_data();
    void signalEndsTheGame();
};

void TestServerShutdown::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerShutdown::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerShutdown::signalEndsTheGame_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("options");
    // Updates to read before the signal: none while the server waits for a
    // second player, the round start, or enough for play to have begun.
    QTest::addColumn<int>("updates");

    for (int signalNumber : {SIGTERM, SIGINT}) {
        const QByteArray name = signalNumber == SIGTERM ? "SIGTERM" : "SIGINT";
        QTest::newRow(name + " while waiting for players") << signalNumber << "--maxplayers 3 --bots 1" << 0;
        QTest::newRow(name + " in the opening pause") << signalNumber << "--maxplayers 3 --bots 2" << 1;
        QTest::newRow(name + " in play") << signalNumber << "--maxplayers 3 --bots 2" << 22;
    }
}

void TestServerShutdown::signalEndsTheGame()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, options);
    QFETCH(int, updates);

    ServerProcess server;
    QVERIFY(server.start(QStringLiteral("--rounds 0 %1").arg(options).split(QLatin1Char(' '))));
    ProtocolClient player;
    QVERIFY(player.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));
    ProtoBuf::MapUpdate update;
    for (int i = 0; i < updates; ++i)
        QVERIFY(player.receiveUpdate(&update, 1000));

    QCOMPARE(::kill(pid_t(server.processId()), signalNumber), 0);
    // Told at once, not left to time out: at most an update or two that
    // were on their way come first.
    int inFlight = 0;
    while (player.receiveUpdate(&update, 3000))
        QVERIFY(++inFlight < 3);
    QVERIFY(!player.isConnected());
    QCOMPARE(player.disconnectData(), disconnectData(DisconnectReason::ServerShutdown));

    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Server] Stopped by signal").size(), 1);
    QCOMPARE(server.linesStartingWith("[Game] New round starts").size(), updates == 0 ? 0 : 1);
}

QTEST_MAIN(TestServerShutdown)
#include "tst_servershutdown.moc"
