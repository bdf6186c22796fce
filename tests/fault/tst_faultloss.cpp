// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"
#include "fixtures/freeport.h"
#include "fixtures/lossynetwork.h"
#include "peerprocess.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

namespace {

constexpr int GameTimeout = 150000;

} // namespace

class TestFaultLoss : public QObject
{
    Q_OBJECT

private slots:
    void lossyPlayerSeesTheSameGame_data();
    void lossyPlayerSeesTheSameGame();
};

void TestFaultLoss::lossyPlayerSeesTheSameGame_data()
{
    QTest::addColumn<int>("lossPercent");
    QTest::newRow("10 % loss") << 10;
    // Every other try of a packet or of its acknowledgement fails: the
    // last updates of the game may still be on their way at its end.
    QTest::newRow("30 % loss") << 30;
}

void TestFaultLoss::lossyPlayerSeesTheSameGame()
{
    QFETCH(int, lossPercent);
    // The game runs inside the suite's own namespace; its ports are still
    // asked of the system, like every suite's.
    const quint16 serverPort = freeUdpPort();
    quint16 lossyPort = freeUdpPort();
    while (lossyPort == serverPort)
        lossyPort = freeUdpPort();
    const QString unavailable = LossyNetwork::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));

    LossyNetwork space(QStringLiteral("loss"));
    QVERIFY2(space.isCreated(), "could not create the network namespace");
    QVERIFY(space.loseOnPort(lossyPort, lossPercent));

    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    server.setProcessEnvironment(environment);
    const QString program = QDir(qEnvironmentVariable("CHOMPO_BIN_DIR")).filePath(QStringLiteral("server"));
    server.start(space.exec().first(),
                 space.exec().mid(1)
                     + QStringList{program, "--port", QString::number(serverPort), "--maxplayers", "4", "--bots", "2",
                                   "--rounds", "2", "--nocolorblocks"});
    QVERIFY(server.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT((server.waitForReadyRead(10), server.peek(1 << 16).contains("Waiting for clients")),
                             10000);

    // Both steer at the figure that may eat them, so that the rounds end
    // soon, and wait for a lossy link as long as the server does.
    const QStringList common{"--port",     QString::number(serverPort), "--steer", "--patient",
                             "--duration", QString::number(GameTimeout)};
    PeerProcess clean(common, space.exec());
    QVERIFY2(clean.waitForLine("seated", 5000), qPrintable(clean.output()));
    PeerProcess lossy(common + QStringList{"--local-port", QString::number(lossyPort)}, space.exec());
    // ENet's connect waits longer before each new try.
    QVERIFY2(lossy.waitForLine("seated", 60000), qPrintable(lossy.output()));

    // From the game's end to the server's exit: the goodbye to both players.
    QByteArray written;
    QElapsedTimer clock;
    clock.start();
    while (!written.contains("[Game] All round finished") && clock.elapsed() < GameTimeout
           && server.state() == QProcess::Running) {
        server.waitForReadyRead(10);
        written += server.readAll();
    }
    QElapsedTimer goodbye;
    goodbye.start();
    QVERIFY(server.waitForFinished(GameTimeout));
    const qint64 goodbyeTime = goodbye.elapsed();
    const QString serverOutput = QString::fromLocal8Bit(written + server.readAll());
    QVERIFY2(server.exitStatus() == QProcess::NormalExit && server.exitCode() == 0, qPrintable(serverOutput));
    QVERIFY2(serverOutput.contains("[Game] All round finished. Exiting..."), qPrintable(serverOutput));
    QVERIFY(clean.waitForLine("end", 15000));
    QVERIFY(lossy.waitForLine("end", 15000));
    QVERIFY2(!serverOutput.contains("is now a bot"), qPrintable(serverOutput + lossy.output()));

    const QMap<QString, QString> cleanEnd = clean.items("end");
    const QMap<QString, QString> lossyEnd = lossy.items("end");
    QVERIFY(cleanEnd.value("updates").toInt() > 40);
    QCOMPARE(lossyEnd.value("game"), cleanEnd.value("game"));
    QCOMPARE(lossyEnd.value("round"), cleanEnd.value("round"));
    QCOMPARE(lossyEnd.value("updates"), cleanEnd.value("updates"));
    QCOMPARE(lossyEnd.value("hash"), cleanEnd.value("hash"));
    const qint64 dropped = space.droppedPackets();
    QVERIFY(dropped > 0);

    FaultFigures::add(QStringLiteral("%1 % loss on one player's link: %2 packets dropped, game completed, both "
                                     "players saw the same %3 updates (totals %4); the goodbye took %5 ms")
                          .arg(lossPercent)
                          .arg(dropped)
                          .arg(cleanEnd.value("updates"), cleanEnd.value("game"))
                          .arg(goodbyeTime));
}

FAULT_SUITE_MAIN(TestFaultLoss)
#include "tst_faultloss.moc"
