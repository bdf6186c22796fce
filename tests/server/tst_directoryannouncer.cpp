// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "directoryannouncer.h"
#include "net/directory.h"
#include "net/discovery.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <enet/enet.h>

#include <memory>

namespace {

constexpr int WaitMsec = 3000;
// Long enough for a datagram on loopback that is not answered.
constexpr int SilenceMsec = 200;

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

ProtoBuf::DiscoveryAnswer gameState()
{
    ProtoBuf::DiscoveryAnswer answer;
    answer.set_game_port(1);
    answer.set_seats(4);
    answer.set_humans(1);
    answer.set_bots(2);
    answer.set_rounds(5);
    answer.set_current_round(2);
    answer.set_playing(true);
    return answer;
}

QByteArray someChallenge(char fill)
{
    return directoryChallenge(QByteArray(DirectoryChallengeNonceSize, fill));
}

// A UDP socket on loopback: a directory, a stranger or a player.
class Peer
{
public:
    explicit Peer(const QHostAddress &address)
    {
        if (!socket.bind(address, 0))
            qFatal("cannot bind %s", qPrintable(address.toString()));
    }

    QString text() const { return QStringLiteral("%1:%2").arg(socket.localAddress().toString()).arg(port()); }
    quint16 port() const { return socket.localPort(); }
    void send(const QByteArray &datagram, quint16 toPort)
    {
        socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), toPort);
    }

    QUdpSocket socket;
};

} // namespace

// The game port's side of the directory: registrations and leaves from the
// game's own socket, and the answers to challenges and pings that the host's
// intercept takes before ENet reads them. A real ENet host on loopback.
class TestDirectoryAnnouncer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registersFromTheGamePort();
    void answersOnlyItsDirectoriesChallenges_data();
    void answersOnlyItsDirectoriesChallenges();
    void challengeAnswersAreBudgeted();
    void answersPingsNoLargerThanTheProbe_data();
    void answersPingsNoLargerThanTheProbe();
    void playersStillConnectThroughTheIntercept();
    void leavesAndFallsSilent();
    void aGameThatAnnouncesNothingAnswersNothing();

private:
    // Serves the host until a datagram waits at the peer or the time is up.
    QByteArray nextDatagram(Peer *peer, int timeout = WaitMsec, quint16 *fromPort = nullptr);
    void startAnnouncer(const QStringList &directories);

    ENetHost *host = nullptr;
    ManualClock clock;
    std::unique_ptr<Peer> directory;
    std::unique_ptr<DirectoryAnnouncer> announcer;
};

void TestDirectoryAnnouncer::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestDirectoryAnnouncer::init()
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    host = enet_host_create(&address, 4, 1, 0, 0);
    QVERIFY(host);
    ENetAddress bound;
    QVERIFY(enet_socket_get_address(host->socket, &bound) == 0);
    host->address.port = bound.port;
    // As the server's intercept does it.
    host->intercept = [](ENetHost *served, ENetEvent *) -> int { return DirectoryAnnouncer::intercepts(served); };
    directory = std::make_unique<Peer>(loopback(1));
    clock.set(100000);
}

void TestDirectoryAnnouncer::cleanup()
{
    announcer.reset();
    directory.reset();
    enet_host_destroy(host);
    host = nullptr;
}

QByteArray TestDirectoryAnnouncer::nextDatagram(Peer *peer, int timeout, quint16 *fromPort)
{
    QElapsedTimer waited;
    waited.start();
    while (!peer->socket.hasPendingDatagrams() && waited.elapsed() < timeout) {
        ENetEvent event;
        enet_host_service(host, &event, 5);
        QCoreApplication::processEvents();
    }
    if (!peer->socket.hasPendingDatagrams())
        return QByteArray();
    const QNetworkDatagram datagram = peer->socket.receiveDatagram();
    if (fromPort)
        *fromPort = static_cast<quint16>(datagram.senderPort());
    return datagram.data();
}

void TestDirectoryAnnouncer::startAnnouncer(const QStringList &directories)
{
    announcer = std::make_unique<DirectoryAnnouncer>(directories, QStringLiteral("Test game"), gameState, &clock);
    announcer->start(host);
}

void TestDirectoryAnnouncer::registersFromTheGamePort()
{
    Peer second(loopback(2));
    startAnnouncer({directory->text(), second.text(), QStringLiteral("127.0.0.1:0"), QStringLiteral("::1")});
    QCOMPARE(announcer->directories().size(), 2);

    for (Peer *listing : {directory.get(), &second}) {
        quint16 fromPort = 0;
        const QByteArray datagram = nextDatagram(listing, WaitMsec, &fromPort);
        QCOMPARE(fromPort, host->address.port);
        // Room for the challenge that answers it.
        QVERIFY(datagram.size() >= DirectoryChallengeSize);
        ProtoBuf::DirectoryPacket packet;
        QVERIFY(readDirectoryPacket(datagram, &packet));
        QVERIFY(packet.has_registration());
        const ProtoBuf::DirectoryRegistration &game = packet.registration();
        QCOMPARE(game.game_port(), quint32(host->address.port));
        QCOMPARE(QString::fromStdString(game.name()), QStringLiteral("Test game"));
        QCOMPARE(game.seats(), 4u);
        QCOMPARE(game.humans(), 1u);
        QCOMPARE(game.bots(), 2u);
        QCOMPARE(game.rounds(), 5u);
        QCOMPARE(game.current_round(), 2u);
        QCOMPARE(game.state(), ProtoBuf::DIRECTORY_PLAYING);
    }
}

void TestDirectoryAnnouncer::answersOnlyItsDirectoriesChallenges_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("answered");

    const QByteArray challenge = someChallenge('n');
    QTest::newRow("the directory's challenge") << "directory" << challenge << true;
    QTest::newRow("a stranger's challenge") << "stranger" << challenge << false;
    QTest::newRow("from the directory's address, another port") << "neighbour" << challenge << false;
    QTest::newRow("a challenge one byte longer") << "directory" << challenge + 'x' << false;
    QTest::newRow("an answer sent as a challenge")
        << "directory" << directoryChallengeAnswer(challenge.constData(), challenge.size()) << false;
    QTest::newRow("just the prefix") << "directory" << QByteArray("\xff\xff", 2) << false;
}

void TestDirectoryAnnouncer::answersOnlyItsDirectoriesChallenges()
{
    QFETCH(QString, sender);
    QFETCH(QByteArray, datagram);
    QFETCH(bool, answered);
    startAnnouncer({directory->text()});
    QVERIFY(!nextDatagram(directory.get()).isEmpty());

    Peer stranger(loopback(3));
    Peer neighbour(loopback(1));
    Peer *from = sender == QLatin1String("directory") ? directory.get()
        : sender == QLatin1String("stranger")         ? &stranger
                                                      : &neighbour;
    from->send(datagram, host->address.port);
    quint16 fromPort = 0;
    const QByteArray answer = nextDatagram(from, answered ? WaitMsec : SilenceMsec, &fromPort);
    if (!answered) {
        QVERIFY(answer.isEmpty());
        return;
    }
    QCOMPARE(answer, directoryChallengeAnswer(datagram.constData(), datagram.size()));
    QCOMPARE(fromPort, host->address.port);
}

void TestDirectoryAnnouncer::challengeAnswersAreBudgeted()
{
    startAnnouncer({directory->text()});
    QVERIFY(!nextDatagram(directory.get()).isEmpty());

    const int sent = 3 * DirectoryAnnouncer::ChallengeAnswersPerSecond;
    for (int i = 0; i < sent; ++i)
        directory->send(someChallenge(char('a' + i)), host->address.port);
    int answers = 0;
    while (!nextDatagram(directory.get(), SilenceMsec).isEmpty())
        ++answers;
    QCOMPARE(answers, DirectoryAnnouncer::ChallengeAnswersPerSecond);

    // The next second has its own.
    clock.advance(1000);
    directory->send(someChallenge('z'), host->address.port);
    QVERIFY(!nextDatagram(directory.get()).isEmpty());
}

void TestDirectoryAnnouncer::answersPingsNoLargerThanTheProbe_data()
{
    QTest::addColumn<QByteArray>("probe");
    QTest::addColumn<bool>("answered");

    QTest::newRow("a player's probe") << discoveryProbe(42) << true;
    QTest::newRow("a probe cut too short for the answer") << discoveryProbe(42).left(12) << false;
    QByteArray oversized = discoveryProbe(42);
    oversized.append(QByteArray(MaxDiscoveryDatagram, '\0'));
    QTest::newRow("a probe larger than any") << oversized << false;
}

void TestDirectoryAnnouncer::answersPingsNoLargerThanTheProbe()
{
    QFETCH(QByteArray, probe);
    QFETCH(bool, answered);
    startAnnouncer({directory->text()});
    Peer player(loopback(4));
    player.send(probe, host->address.port);
    const QByteArray answer = nextDatagram(&player, answered ? WaitMsec : SilenceMsec);
    QCOMPARE(!answer.isEmpty(), answered);
    if (!answered)
        return;
    QVERIFY(answer.size() <= probe.size());
    ProtoBuf::DiscoveryAnswer game;
    QVERIFY(readDiscoveryAnswer(answer, &game));
    QCOMPARE(game.nonce(), quint64(42));
    QCOMPARE(game.humans(), 1u);

    // A player who asks on and on gets a few answers a second.
    for (int i = 0; i < 3 * DiscoveryBudget::AnswersPerSenderAndSecond; ++i)
        player.send(probe, host->address.port);
    int answers = 0;
    while (!nextDatagram(&player, SilenceMsec).isEmpty())
        ++answers;
    QCOMPARE(answers, DiscoveryBudget::AnswersPerSenderAndSecond - 1);
}

void TestDirectoryAnnouncer::playersStillConnectThroughTheIntercept()
{
    startAnnouncer({directory->text()});
    ENetHost *client = enet_host_create(nullptr, 1, 1, 0, 0);
    QVERIFY(client);
    ENetAddress address = host->address;
    enet_address_set_host(&address, "127.0.0.1");
    QVERIFY(enet_host_connect(client, &address, 1, 0));
    bool connected = false;
    QElapsedTimer waited;
    for (waited.start(); !connected && waited.elapsed() < WaitMsec;) {
        ENetEvent event;
        if (enet_host_service(host, &event, 5) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
        enet_host_service(client, &event, 5);
    }
    enet_host_destroy(client);
    QVERIFY(connected);
}

void TestDirectoryAnnouncer::leavesAndFallsSilent()
{
    startAnnouncer({directory->text()});
    QVERIFY(!nextDatagram(directory.get()).isEmpty());
    announcer->leave();
    quint16 fromPort = 0;
    ProtoBuf::DirectoryPacket packet;
    QVERIFY(readDirectoryPacket(nextDatagram(directory.get(), WaitMsec, &fromPort), &packet));
    QVERIFY(packet.has_leave());
    QCOMPARE(packet.leave().game_port(), quint32(host->address.port));
    QCOMPARE(fromPort, host->address.port);

    // Neither challenges nor pings are answered once the game has gone.
    directory->send(someChallenge('q'), host->address.port);
    directory->send(discoveryProbe(7), host->address.port);
    QVERIFY(nextDatagram(directory.get(), SilenceMsec).isEmpty());
}

void TestDirectoryAnnouncer::aGameThatAnnouncesNothingAnswersNothing()
{
    // Without --announce the game port is the designed one: ENet's alone.
    directory->send(someChallenge('q'), host->address.port);
    directory->send(discoveryProbe(7), host->address.port);
    QVERIFY(nextDatagram(directory.get(), SilenceMsec).isEmpty());
}

QTEST_GUILESS_MAIN(TestDirectoryAnnouncer)
#include "tst_directoryannouncer.moc"
