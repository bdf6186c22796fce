// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "fixtures/serverprocess.h"
#include "gamedirectory.h"
#include "net/directory.h"
#include "net/discovery.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <enet/enet.h>

#include <csignal>
#include <memory>

namespace {

constexpr int AnswerWaitMsec = 3000;
// A renewal is due within this, with room for a busy machine.
constexpr int RenewalWaitMsec = DirectoryRenewalMsec + 5000;
constexpr int QueryIntervalMsec = 200;

// Asks a directory for its first page, as a player's client does.
bool firstPage(QUdpSocket *socket, const GameDirectory &directory, ProtoBuf::DirectoryPage *page)
{
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(10);
    socket->writeDatagram(directoryDatagram(query, MaxDirectoryDatagram), directory.localAddress(),
                          directory.localPort());
    if (!QTest::qWaitFor([socket] { return socket->hasPendingDatagrams(); }, AnswerWaitMsec))
        return false;
    ProtoBuf::DirectoryPacket answer;
    if (!readDirectoryPacket(socket->receiveDatagram().data(), &answer) || !answer.has_page())
        return false;
    *page = answer.page();
    return true;
}

} // namespace

// The real server program announcing itself to two directories on loopback:
// it is listed once it has answered their challenges, renews what the lists
// show, and leaves them when it ends.
class TestServerAnnounce : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listedByEveryDirectoryUntilItEnds();

private:
    // The game as the directory's first page lists it, or no entry.
    ProtoBuf::DirectoryEntry listing(const GameDirectory &directory, quint16 gamePort, bool *listed);
    // Waits, serving the player's host, until the directory lists the game
    // with that many humans.
    bool waitForHumans(const GameDirectory &directory, quint16 gamePort, unsigned humans, int timeout);

    QUdpSocket asking;
    ENetHost *player = nullptr;
};

void TestServerAnnounce::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    // An address of its own: the game's address has its own budget at the directories.
    QVERIFY(asking.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
}

ProtoBuf::DirectoryEntry TestServerAnnounce::listing(const GameDirectory &directory, quint16 gamePort, bool *listed)
{
    *listed = false;
    ProtoBuf::DirectoryPage page;
    if (!firstPage(&asking, directory, &page))
        return ProtoBuf::DirectoryEntry();
    for (const ProtoBuf::DirectoryEntry &entry : page.entries()) {
        if (entry.game().game_port() == gamePort) {
            *listed = true;
            return entry;
        }
    }
    return ProtoBuf::DirectoryEntry();
}

bool TestServerAnnounce::waitForHumans(const GameDirectory &directory, quint16 gamePort, unsigned humans, int timeout)
{
    QElapsedTimer waited;
    QElapsedTimer sinceAsked;
    for (waited.start(); waited.elapsed() < timeout; QTest::qWait(10)) {
        ENetEvent event;
        if (player && enet_host_service(player, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        // Within the directory's budget for the asking address.
        if (sinceAsked.isValid() && sinceAsked.elapsed() < QueryIntervalMsec)
            continue;
        sinceAsked.start();
        bool listed = false;
        const ProtoBuf::DirectoryEntry entry = listing(directory, gamePort, &listed);
        if (listed && entry.game().humans() == humans)
            return true;
    }
    return false;
}

void TestServerAnnounce::listedByEveryDirectoryUntilItEnds()
{
    SteadyClock clock;
    GameDirectory first(clock);
    GameDirectory second(clock);
    QVERIFY(first.open(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QVERIFY(second.open(QHostAddress(QStringLiteral("127.0.0.2")), 0));

    ServerProcess server;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY2(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "2", "--name", "Loopback game", "--announce",
                           QStringLiteral("127.0.0.1:%1").arg(first.localPort()), "--announce",
                           QStringLiteral("127.0.0.2:%1").arg(second.localPort())}),
             qPrintable(server.output()));
    for (const GameDirectory *directory : {&first, &second}) {
        QVERIFY2(waitForHumans(*directory, server.port(), 0, AnswerWaitMsec), qPrintable(server.output()));
        bool listed = false;
        const ProtoBuf::DirectoryEntry entry = listing(*directory, server.port(), &listed);
        QCOMPARE(entry.address(), std::string("\x7f\x00\x00\x01", 4));
        QCOMPARE(QString::fromStdString(entry.game().name()), QStringLiteral("Loopback game"));
        QCOMPARE(entry.game().seats(), 3u);
        QCOMPARE(entry.game().bots(), 1u);
        QCOMPARE(entry.game().rounds(), 2u);
        QCOMPARE(entry.game().state(), ProtoBuf::DIRECTORY_WAITING);
        QCOMPARE(directory->counters().answersMatched, quint64(1));
    }
    qInfo("Listed by both directories %lld ms after the server started", sinceStart.elapsed());

    // The game port answers the ping of a player who found it in a list.
    QUdpSocket pinging;
    QVERIFY(pinging.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray probe = discoveryProbe(99);
    pinging.writeDatagram(probe, QHostAddress(QHostAddress::LocalHost), server.port());
    QVERIFY(QTest::qWaitFor([&pinging] { return pinging.hasPendingDatagrams(); }, AnswerWaitMsec));
    const QByteArray pong = pinging.receiveDatagram().data();
    ProtoBuf::DiscoveryAnswer answer;
    QVERIFY(readDiscoveryAnswer(pong, &answer));
    QCOMPARE(answer.nonce(), quint64(99));
    QVERIFY(pong.size() <= probe.size());

    // A player takes a seat: the renewal shows it once it is challenged again.
    player = enet_host_create(nullptr, 1, 1, 0, 0);
    QVERIFY(player);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.port();
    ENetPeer *peer = enet_host_connect(player, &address, 1, 0);
    QVERIFY(peer);
    QElapsedTimer renewal;
    renewal.start();
    const bool renewed = waitForHumans(first, server.port(), 1, RenewalWaitMsec);
    server.poll();
    QVERIFY2(renewed, qPrintable(server.output()));
    QVERIFY(waitForHumans(second, server.port(), 1, RenewalWaitMsec));
    qInfo("The renewal showed the new player %lld ms after it joined", renewal.elapsed());
    QCOMPARE(first.counters().answersMatched, quint64(2));

    // At its end the game leaves both lists at once, long before it would expire.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(player);
    player = nullptr;
    QElapsedTimer leaving;
    leaving.start();
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return first.listedCount() == 0 && second.listedCount() == 0; }, AnswerWaitMsec));
    qInfo("Both lists were empty %lld ms after the server was told to end", leaving.elapsed());
    QCOMPARE(first.counters().gamesLeft, quint64(1));
    QCOMPARE(second.counters().gamesLeft, quint64(1));
    QCOMPARE(first.counters().gamesExpired, quint64(0));
    QVERIFY(server.waitForExit(30000));
    QCOMPARE(server.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestServerAnnounce)
#include "tst_serverannounce.moc"
