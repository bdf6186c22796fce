// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"
#include "fixtures/freeport.h"
#include "peerprocess.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int GameTimeout = 150000;

// Runs a command to its end; its exit status, or -1 when it did not run.
int run(const QStringList &command, const QByteArray &input = QByteArray(), QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(5000))
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A network namespace of this test's own, with only its loopback link,
// removed again when the object goes. Everything of the game runs in it,
// so no port can clash and no packet leaves it.
class Namespace
{
public:
    Namespace()
        : name(QStringLiteral("chompo-loss-%1").arg(::getpid()))
    {
        created = run({"ip", "netns", "add", name}) == 0 && run({"ip", "-n", name, "link", "set", "lo", "up"}) == 0;
    }

    ~Namespace()
    {
        if (created)
            run({"ip", "netns", "del", name});
    }

    QStringList exec() const { return {"ip", "netns", "exec", name}; }

    const QString name;
    bool created = false;
};

// nftables rules of the namespace that drop a share of one port's packets
// both ways, counting what they dropped.
QByteArray lossRules(quint16 port, int percent)
{
    return QStringLiteral("table inet chompoloss {\n"
                          "    chain output {\n"
                          "        type filter hook output priority 0; policy accept;\n"
                          "        udp sport %1 numgen random mod 100 < %2 counter drop\n"
                          "        udp dport %1 numgen random mod 100 < %2 counter drop\n"
                          "    }\n"
                          "}\n")
        .arg(port)
        .arg(percent)
        .toLatin1();
}

qint64 droppedPackets(const Namespace &space)
{
    QByteArray listing;
    if (run(space.exec() + QStringList{"nft", "list", "table", "inet", "chompoloss"}, QByteArray(), &listing) != 0)
        return -1;
    qint64 dropped = 0;
    QRegularExpressionMatchIterator counters
        = QRegularExpression(QStringLiteral("counter packets (\\d+)")).globalMatch(QString::fromLatin1(listing));
    while (counters.hasNext())
        dropped += counters.next().captured(1).toLongLong();
    return dropped;
}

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
    if (::geteuid() != 0)
        QSKIP("Packet loss is made in a network namespace of its own, which needs root.");
    if (run({"ip", "netns", "list"}) != 0)
        QSKIP("`ip netns` is not available (install iproute2).");
    if (run({"nft", "--version"}) != 0)
        QSKIP("nft is not available (install nftables).");

    Namespace space;
    QVERIFY2(space.created, "could not create the network namespace");
    QCOMPARE(run(space.exec() + QStringList{"nft", "-f", "-"}, lossRules(lossyPort, lossPercent)), 0);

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
    const qint64 dropped = droppedPackets(space);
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
