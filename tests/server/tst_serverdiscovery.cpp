// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "discoverybudget.h"
#include "discoveryresponder.h"
#include "fixtures/freeport.h"
#include "fixtures/serverprocess.h"
#include "net/discovery.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <netinet/in.h>
#include <numeric>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr quint64 Nonce = 0x0123456789abcdefULL;

// Probes sent from a socket of its own, on loopback only: 127.0.0.1 unless
// told another of the loopback addresses.
class Prober
{
public:
    explicit Prober(const QHostAddress &own = QHostAddress(QHostAddress::LocalHost)) { socket.bind(own, 0); }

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
        send(discoveryProbe(Nonce), port);
        const QList<QByteArray> received = answers(timeout);
        return received.size() == 1 && readDiscoveryAnswer(received.first(), answer) && answer->nonce() == Nonce;
    }

private:
    QUdpSocket socket;
};

QByteArray encode(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
}

// A probe as a prober that knows no nonce sends it.
QByteArray probeWithPadding(int padding, quint32 magic = DiscoveryProbeMagic)
{
    ProtoBuf::DiscoveryProbe probe;
    probe.set_magic(magic);
    probe.set_protocol_version(ProtocolVersion);
    probe.set_padding(std::string(size_t(padding), '\0'));
    return encode(probe);
}

// Sends datagrams to a loopback port from a thread of its own as fast as
// loopback takes them, in batches, until stopped or the count is spent.
class Flood
{
public:
    Flood(quint16 port, const QByteArray &datagram, long count)
        : left(count)
    {
        sender = std::thread([this, port, datagram] { run(port, datagram); });
    }
    ~Flood() { stop(); }

    void stop()
    {
        running = false;
        if (sender.joinable())
            sender.join();
    }
    long sent() const { return total; }

private:
    static constexpr int Batch = 64;

    void run(quint16 port, QByteArray datagram)
    {
        const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in target = {};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(port);
        if (handle < 0 || ::connect(handle, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0)
            return;
        iovec piece = {datagram.data(), size_t(datagram.size())};
        mmsghdr messages[Batch] = {};
        for (mmsghdr &message : messages) {
            message.msg_hdr.msg_iov = &piece;
            message.msg_hdr.msg_iovlen = 1;
        }
        while (running && left.fetch_sub(Batch) > 0) {
            const int count = sendmmsg(handle, messages, Batch, 0);
            if (count > 0)
                total += count;
        }
        ::close(handle);
    }

    std::atomic<bool> running{true};
    std::atomic<long> left;
    std::atomic<long> total{0};
    std::thread sender;
};

// A game of one seat whose player counts the tick updates that arrive.
struct PlayedGame {
    ServerProcess server;
    ProtocolClient player;
    quint16 discoveryPort = freeUdpPort();

    bool start()
    {
        ProtoBuf::Init init;
        return server.start({"--maxplayers", "1", "--rounds", "0", "--discovery-port", QString::number(discoveryPort)})
            && player.connectTo(server.port()) && player.receiveInit(&init);
    }

    // The updates that arrive within msecs, and the longest wait between two.
    int updatesWithin(qint64 msecs, qint64 *longestSilence)
    {
        int updates = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        *longestSilence = 0;
        while (clock.elapsed() < msecs) {
            ProtoBuf::MapUpdate update;
            if (!player.receiveUpdate(&update, int(qMax<qint64>(1, msecs - clock.elapsed()))))
                continue;
            ++updates;
            *longestSilence = qMax(*longestSilence, clock.elapsed() - last);
            last = clock.elapsed();
        }
        *longestSilence = qMax(*longestSilence, clock.elapsed() - last);
        return updates;
    }
};

// The loopback address 127.0.0.(2 + index), a sender of its own.
QHostAddress loopbackSource(int index)
{
    return QHostAddress(QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 + quint32(index));
}

} // namespace

// The discovery port of the real server, probed over loopback.
class TestServerDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answerTellsTheGame();
    void answerEchoesTheNonceOnlyWhenProbedWithOne();
    void noAnswer_data();
    void noAnswer();
    void floodIsLimitedAndLeavesTheGameAlone();
    void junkFloodLeavesTheTicksRunning();
    void manySendersLeaveAnswersForAnotherOne();
    void budgetSharesTheSecond_data();
    void budgetSharesTheSecond();
    void readingIsBoundedPerWakeAndTick();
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
    QVERIFY(server.start(
        {"--maxplayers", "4", "--bots", "1", "--rounds", "5", "--discovery-port", QString::number(discoveryPort)}));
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

void TestServerDiscovery::answerEchoesTheNonceOnlyWhenProbedWithOne()
{
    // A prober that knows no nonce gets the answer's first fields only; one
    // that sends a nonce gets the same bytes and the nonce after them.
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--discovery-port", QString::number(discoveryPort)}));
    Prober prober;
    prober.send(probeWithPadding(120), discoveryPort);
    const QList<QByteArray> plain = prober.answers(1000);
    QCOMPARE(plain.size(), 1);
    ProtoBuf::DiscoveryAnswer answer;
    QVERIFY(answer.ParseFromArray(plain.first().constData(), plain.first().size()));
    QVERIFY(!answer.has_nonce());
    QCOMPARE(encode(answer), plain.first());
    QVERIFY(answer.unknown_fields().empty());

    prober.send(discoveryProbe(Nonce), discoveryPort);
    const QList<QByteArray> echoed = prober.answers(1000);
    QCOMPARE(echoed.size(), 1);
    answer.set_nonce(Nonce);
    QCOMPARE(echoed.first(), encode(answer));
    QVERIFY(echoed.first().startsWith(plain.first()));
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
    QTest::newRow("probe cut short") << discoveryProbe(Nonce).left(40);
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
            prober.send(discoveryProbe(Nonce), discoveryPort);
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

void TestServerDiscovery::junkFloodLeavesTheTicksRunning()
{
    // Junk from two senders as fast as loopback takes it, for three
    // seconds: a message of fields no probe has, which takes its time to parse.
    PlayedGame game;
    QVERIFY(game.start());
    QByteArray datagram;
    while (datagram.size() + 2 <= MaxDiscoveryDatagram)
        datagram += QByteArray("\x78\x01", 2);
    qint64 longestSilence = 0;
    int updates = 0;
    long sent = 0;
    {
        constexpr long MaxEach = 10 * 1000 * 1000;
        Flood first(game.discoveryPort, datagram, MaxEach);
        Flood second(game.discoveryPort, datagram, MaxEach);
        updates = game.updatesWithin(3000, &longestSilence);
        first.stop();
        second.stop();
        sent = first.sent() + second.sent();
    }
    QVERIFY2(updates >= 8 && longestSilence < 1000,
             qPrintable(QStringLiteral("%1 updates, %2 ms without one, %3 datagrams sent")
                            .arg(updates)
                            .arg(longestSilence)
                            .arg(sent)));
    QVERIFY(game.player.isConnected());
    ProtoBuf::DiscoveryAnswer answer;
    Prober prober;
    QTRY_VERIFY_WITH_TIMEOUT(prober.ask(game.discoveryPort, &answer, 300), 5000);
}

void TestServerDiscovery::manySendersLeaveAnswersForAnotherOne()
{
    // Sixty senders that ask five times each within a second, more than
    // the second's answers; a player who asks once afterwards is answered.
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--discovery-port", QString::number(discoveryPort)}));
    constexpr int Senders = 60;
    QList<QSharedPointer<Prober>> flooders;
    for (int i = 0; i < Senders; ++i)
        flooders << QSharedPointer<Prober>::create(loopbackSource(i));
    for (int round = 0; round < 5; ++round) {
        for (const auto &flooder : qAsConst(flooders))
            flooder->send(discoveryProbe(Nonce), discoveryPort);
        // Sixty at a time fit into the server's socket.
        QTest::qSleep(20);
    }
    Prober player;
    player.send(discoveryProbe(Nonce), discoveryPort);
    QCOMPARE(player.answers(500).size(), 1);

    int answers = 0;
    for (const auto &flooder : qAsConst(flooders)) {
        const int received = flooder->answers(1).size();
        QVERIFY2(received >= 1 && received <= DiscoveryBudget::AnswersPerSenderAndSecond,
                 qPrintable(QString::number(received)));
        answers += received;
    }
    QVERIFY2(answers < DiscoveryBudget::AnswersPerSecond, qPrintable(QString::number(answers)));
}

void TestServerDiscovery::budgetSharesTheSecond_data()
{
    // Every sender asks in turn, the given number of rounds, within a second.
    QTest::addColumn<int>("senders");
    QTest::addColumn<int>("asks");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("lastSenderAnswered");

    QTest::newRow("one sender: a few a second") << 1 << 10 << 4 << 4;
    QTest::newRow("ten senders: every one its share") << 10 << 6 << 40 << 4;
    QTest::newRow("sixty senders: further answers stop at half the second's")
        << 60 << 5 << DiscoveryBudget::RepeatAnswersUntil << 1;
    QTest::newRow("three hundred senders: first answers up to the total")
        << 300 << 1 << DiscoveryBudget::AnswersPerSecond << 0;
}

void TestServerDiscovery::budgetSharesTheSecond()
{
    QFETCH(int, senders);
    QFETCH(int, asks);
    QFETCH(int, answered);
    QFETCH(int, lastSenderAnswered);
    DiscoveryBudget budget;
    QVector<int> answers(senders);
    qint64 now = 5000;
    for (int ask = 0; ask < asks; ++ask) {
        for (int sender = 0; sender < senders; ++sender) {
            if (budget.allows(loopbackSource(sender), now)) {
                budget.spend(loopbackSource(sender));
                ++answers[sender];
            }
        }
        now += 10;
    }
    QCOMPARE(std::accumulate(answers.begin(), answers.end(), 0), answered);
    QCOMPARE(answers.last(), lastSenderAnswered);
    // A sender asking for the first time this second is still answered
    // while the total allows; at the next second everyone is again.
    const QHostAddress newcomer(QStringLiteral("127.0.9.9"));
    QCOMPARE(budget.allows(newcomer, now), answered < DiscoveryBudget::AnswersPerSecond);
    QVERIFY(budget.allows(loopbackSource(0), 5000 + DiscoveryBudget::SecondMsec));
    QVERIFY(budget.allows(newcomer, 5000 + DiscoveryBudget::SecondMsec));
}

void TestServerDiscovery::readingIsBoundedPerWakeAndTick()
{
    ManualClock clock;
    DiscoveryResponder responder(
        [] {
            ProtoBuf::DiscoveryAnswer answer;
            answer.set_game_port(7321);
            return answer;
        },
        &clock);
    const quint16 port = freeUdpPort();
    QVERIFY(responder.open(QHostAddress::LocalHost, port));
    Prober junk;
    Prober prober(loopbackSource(0));
    const QByteArray garbage(64, 'x');

    // One wake reads DatagramsPerWake datagrams; the probe behind them waits for the next.
    for (int i = 0; i < DiscoveryResponder::DatagramsPerWake; ++i)
        junk.send(garbage, port);
    prober.send(discoveryProbe(Nonce), port);
    QTest::qSleep(50);
    responder.answerPending();
    QCOMPARE(prober.answers(50).size(), 0);
    responder.answerPending();
    QCOMPARE(prober.answers(500).size(), 1);

    // Once a tick's datagrams are read, the rest wait for the next tick.
    clock.advance(DiscoveryResponder::PeriodMsec);
    for (int read = 0; read < DiscoveryResponder::DatagramsPerPeriod;) {
        for (int i = 0; i < DiscoveryResponder::DatagramsPerWake; ++i, ++read)
            junk.send(garbage, port);
        QTest::qSleep(5);
        responder.answerPending();
    }
    prober.send(discoveryProbe(Nonce), port);
    for (int wake = 0; wake < 5; ++wake) {
        QTest::qSleep(10);
        responder.answerPending();
    }
    QCOMPARE(prober.answers(50).size(), 0);
    // A later tick reads on. On a slow machine the time bound cuts a period
    // short, so the junk left unread may fill the socket's buffer and the
    // kernel drop the probe: like a client, the prober asks again on every
    // tick without an answer, and is answered once the junk is read.
    int answered = 0;
    int probes = 1;
    for (int tick = 0;
         tick < 2 * DiscoveryResponder::DatagramsPerPeriod / DiscoveryResponder::DatagramsPerWake && answered == 0;
         ++tick) {
        clock.advance(DiscoveryResponder::PeriodMsec);
        responder.answerPending();
        answered = prober.answers(20).size();
        if (answered == 0) {
            prober.send(discoveryProbe(Nonce), port);
            ++probes;
        }
    }
    QVERIFY(answered >= 1);
    QVERIFY2(answered <= probes, qPrintable(QStringLiteral("%1 answers to %2 probes").arg(answered).arg(probes)));
}

void TestServerDiscovery::switchedOff()
{
    const quint16 discoveryPort = freeUdpPort();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--no-discovery", "--discovery-port", QString::number(discoveryPort)}));
    QVERIFY(server.linesStartingWith("[Server] Discovery on:").isEmpty());
    Prober prober;
    prober.send(discoveryProbe(Nonce), discoveryPort);
    QCOMPARE(prober.answers(500).size(), 0);
}

QTEST_MAIN(TestServerDiscovery)
#include "tst_serverdiscovery.moc"
