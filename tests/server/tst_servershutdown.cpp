// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "net/disconnectreason.h"
#include "protocolclient.h"
#include "terminationsignals.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestServerShutdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signalEndsTheGame_data();
    void signalEndsTheGame();
    void signalWhileTheProgramEndsLeavesItsStatus_data();
    void signalWhileTheProgramEndsLeavesItsStatus();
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

void TestServerShutdown::signalWhileTheProgramEndsLeavesItsStatus_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

// The server's watcher goes with its application object, a moment before
// the program ends: a termination signal that comes then must not turn the
// program's own status into the signal's.
void TestServerShutdown::signalWhileTheProgramEndsLeavesItsStatus()
{
    QFETCH(int, signalNumber);
    delete new TerminationSignals;
    // The signal goes to a child of this moment, so that it cannot end the suite.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::raise(signalNumber);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_MAIN(TestServerShutdown)
#include "tst_servershutdown.moc"
