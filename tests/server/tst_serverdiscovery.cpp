#include "fixtures/freeport.h"
#include "fixtures/serverprocess.h"
#include "net/discovery.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QtTest>
#include <QUdpSocket>

namespace {

// Probes sent from a socket of its own, on loopback only.
class Prober
{
public:
    Prober() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }

    void send(const QByteArray &datagram, quint16 port)
    {
        socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
    }

    // Every answer that arrives within timeout ms.
    QList<QByteArray> answers(int timeout)
    {
        QList<QByteArray> received;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout) {
            socket.waitForReadyRead(int(qMax<qint64>(1, timeout - clock.elapsed())));
            while (socket.hasPendingDatagrams())
                received << socket.receiveDatagram().data();
        }
        return received;
    }

    bool ask(quint16 port, ProtoBuf::DiscoveryAnswer *answer, int timeout = 2000)
    {
        send(discoveryProbe(), port);
        const QList<QByteArray> received = answers(timeout);
        return received.size() == 1 && readDiscoveryAnswer(received.first(), answer);
    }

private:
    QUdpSocket socket;
};

QByteArray encode(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
}

QByteArray probeWithPadding(int padding, quint32 magic = DiscoveryProbeMagic)
{
    ProtoBuf::DiscoveryProbe probe;
    probe.set_magic(magic);
    probe.set_protocol_version(ProtocolVersion);
    probe.set_padding(std::string(size_t(padding), '\0'));
    return encode(probe);
}

} // namespace

// The discovery port of the real server, probed over loopback.
class TestServerDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answerTellsTheGame();
    void noAnswer_data();
    void noAnswer();
    void floodIsLimitedAndLeavesTheGameAlone();
    void switchedOff();
};

void TestServerDiscovery::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerDiscovery::answerTellsTheGame()
{
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "1", "--rounds", "5", "--discovery-port",
                          QString::number(discoveryPort)}));
    QVERIFY(server.linesStartingWith("[Server] Discovery on:").size() == 1);
    Prober prober;
    ProtoBuf::DiscoveryAnswer answer;
    QVERIFY(prober.ask(discoveryPort, &answer));
    QCOMPARE(answer.protocol_version(), ProtocolVersion);
    QCOMPARE(answer.game_port(), quint32(server.port()));
    QCOMPARE(answer.seats(), 4u);
    QCOMPARE(answer.humans(), 0u);
    QCOMPARE(answer.bots(), 1u);
    QCOMPARE(answer.rounds(), 5u);
    QCOMPARE(answer.current_round(), 0u);
    QCOMPARE(answer.playing(), false);

    // Two of three players seated: still waiting, and answered while it waits.
    ProtocolClient first;
    ProtocolClient second;
    ProtoBuf::Init init;
    QVERIFY(first.connectTo(server.port()) && first.receiveInit(&init));
    QVERIFY(second.connectTo(server.port()) && second.receiveInit(&init));
    QVERIFY(prober.ask(discoveryPort, &answer));
    QCOMPARE(answer.humans(), 2u);
    QCOMPARE(answer.playing(), false);

    ProtocolClient third;
    QVERIFY(third.connectTo(server.port()) && third.receiveInit(&init));
    ProtoBuf::MapUpdate update;
    QVERIFY(third.receiveUpdate(&update));
    QVERIFY(prober.ask(discoveryPort, &answer));
    QCOMPARE(answer.humans(), 3u);
    QCOMPARE(answer.playing(), true);
    QCOMPARE(answer.current_round(), 1u);
}

void TestServerDiscovery::noAnswer_data()
{
    QTest::addColumn<QByteArray>("datagram");

    ProtoBuf::DiscoveryAnswer answer;
    answer.set_magic(DiscoveryAnswerMagic);
    answer.set_protocol_version(ProtocolVersion);
    answer.set_game_port(7321);
    answer.set_seats(4);
    answer.set_humans(1);
    answer.set_bots(1);
    answer.set_rounds(3);
    answer.set_current_round(1);
    answer.set_playing(true);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 10);
    QTest::newRow("probe without padding, smaller than the answer") << probeWithPadding(0);
    QTest::newRow("probe cut short") << discoveryProbe().left(40);
    QTest::newRow("wrong magic") << probeWithPadding(120, 0x12345678);
    QTest::newRow("an answer") << encode(answer) + QByteArray(100, '\0');
    QTest::newRow("oversized") << probeWithPadding(600);
    QTest::newRow("random bytes of a probe's size") << QByteArray(128, 'x');
}

void TestServerDiscovery::noAnswer()
{
    QFETCH(QByteArray, datagram);
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--discovery-port", QString::number(discoveryPort)}));
    Prober prober;
    prober.send(datagram, discoveryPort);
    QCOMPARE(prober.answers(500).size(), 0);
    // Silently dropped: no word on either stream, and the next probe is answered.
    ProtoBuf::DiscoveryAnswer answer;
    QVERIFY(prober.ask(discoveryPort, &answer));
    server.poll();
    QVERIFY2(server.errorOutput().isEmpty(), qPrintable(server.errorOutput()));
    QCOMPARE(server.linesStartingWith("[Server]").last(), QStringLiteral("[Server] Waiting for clients"));
}

void TestServerDiscovery::floodIsLimitedAndLeavesTheGameAlone()
{
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--rounds", "0", "--discovery-port", QString::number(discoveryPort)}));
    ProtocolClient player;
    ProtoBuf::Init init;
    QVERIFY(player.connectTo(server.port()) && player.receiveInit(&init));

    Prober prober;
    int answers = 0;
    int updates = 0;
    QElapsedTimer clock;
    clock.start();
    // Two seconds of 500 probes a second while the game plays.
    while (clock.elapsed() < 2000) {
        for (int i = 0; i < 25; ++i)
            prober.send(discoveryProbe(), discoveryPort);
        ProtoBuf::MapUpdate update;
        if (player.receiveUpdate(&update, 50))
            ++updates;
        answers += prober.answers(0).size();
    }
    answers += prober.answers(300).size();
    // A few a second per sender; the game kept its tick of four updates a second.
    QVERIFY2(answers >= 4 && answers <= 3 * 4, qPrintable(QString::number(answers)));
    QVERIFY2(updates >= 6, qPrintable(QString::number(updates)));
    QVERIFY(player.isConnected());
}

void TestServerDiscovery::switchedOff()
{
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--no-discovery", "--discovery-port", QString::number(discoveryPort)}));
    QVERIFY(server.linesStartingWith("[Server] Discovery on:").isEmpty());
    Prober prober;
    prober.send(discoveryProbe(), discoveryPort);
    QCOMPARE(prober.answers(500).size(), 0);
}

QTEST_MAIN(TestServerDiscovery)
#include "tst_serverdiscovery.moc"
