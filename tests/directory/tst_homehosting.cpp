// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"
#include "homehosting.h"
#include "homenetwork.h"
#include "net/directory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <enet/enet.h>

#include <csignal>

namespace {

constexpr quint16 DirectoryPort = 7323;
constexpr quint16 GamePort = 7000;
constexpr int AnswerWaitMsec = 2000;
// The server's search for the router, its mapping and both challenges.
constexpr int ListedWaitMsec = 20000;
constexpr int QueryIntervalMsec = 300;
// The flood: bounded in count, sent as fast as the socket takes it.
constexpr int FloodQueries = 400;
constexpr int OversizedBytes[] = {MaxDirectoryDatagram + 1, 4000, 65000};

const QHostAddress Directories[] = {QHostAddress(QString::fromLatin1(HomeNetwork::FirstDirectory)),
                                    QHostAddress(QString::fromLatin1(HomeNetwork::SecondDirectory))};

QString program(const QString &name)
{
    return QDir(qEnvironmentVariable("CHOMPO_BIN_DIR")).filePath(name);
}

} // namespace

// Hosting from home on real components: two directories on a make-believe
// internet, a home behind a router that runs Debian's miniupnpd over
// nftables NAT, and a player on the far side, each in a network namespace
// of the test's own. The server at home has the router forward its port,
// is listed by both directories once it passed their challenges through
// the router, and the player joins and plays it at the router's address;
// when it ends the forwarding and the entries are gone. Forged, flooding
// and oversized packets on the way leave the lists right and get no answer
// larger than themselves.
class TestHomeHosting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostedFromHomeUntilItEnds();
    void outcomeSaysWhyNot_data();
    void outcomeSaysWhyNot();
    void cleanupTestCase();

private:
    // The entries of a directory's first page, false when it did not answer.
    bool listing(const QHostAddress &directory, QList<ProtoBuf::DirectoryEntry> *entries);
    bool listsGame(const QHostAddress &directory);
    bool waitForListing(const QHostAddress &directory, bool listed, int timeout);
    void forgedRegistrationIsNotListed();
    void floodAndOversizedGetNoLargerAnswers();
    void playThroughRouter();

    HomeNetwork *network = nullptr;
    QProcess directories[2];
    QProcess server;
    QUdpSocket asking;
    ENetHost *player = nullptr;
};

void TestHomeHosting::initTestCase()
{
    const QString unavailable = HomeNetwork::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QVERIFY(enet_initialize() == 0);
    network = new HomeNetwork;
    QVERIFY2(network->isBuilt(), "The namespaces of the home network could not be made");
    QVERIFY2(network->startRouter(), qPrintable(network->routerLog()));
    for (int i = 0; i < 2; ++i) {
        directories[i].setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = network->inInternet()
            << program(QStringLiteral("chompo-directory")) << QStringLiteral("--bind") << Directories[i].toString()
            << QStringLiteral("--port") << QString::number(DirectoryPort);
        directories[i].start(command.first(), command.mid(1));
        QVERIFY(directories[i].waitForStarted(5000));
    }
    // Sockets made from here on live in the player's namespace.
    QVERIFY(network->enterPlayer());
    QVERIFY(asking.bind(QHostAddress(QString::fromLatin1(HomeNetwork::PlayerAddress)), 0));
}

void TestHomeHosting::cleanupTestCase()
{
    if (player)
        enet_host_destroy(player);
    for (QProcess *process : {&server, &directories[0], &directories[1]}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    delete network;
}

bool TestHomeHosting::listing(const QHostAddress &directory, QList<ProtoBuf::DirectoryEntry> *entries)
{
    while (asking.hasPendingDatagrams())
        asking.receiveDatagram();
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(10);
    asking.writeDatagram(directoryDatagram(query, MaxDirectoryDatagram), directory, DirectoryPort);
    if (!QTest::qWaitFor([this] { return asking.hasPendingDatagrams(); }, AnswerWaitMsec))
        return false;
    ProtoBuf::DirectoryPacket answer;
    if (!readDirectoryPacket(asking.receiveDatagram().data(), &answer) || !answer.has_page())
        return false;
    entries->clear();
    for (const ProtoBuf::DirectoryEntry &entry : answer.page().entries())
        *entries << entry;
    return true;
}

bool TestHomeHosting::listsGame(const QHostAddress &directory)
{
    QList<ProtoBuf::DirectoryEntry> entries;
    if (!listing(directory, &entries) || entries.size() != 1)
        return false;
    const ProtoBuf::DirectoryEntry &entry = entries.first();
    const quint32 outside = QHostAddress(QString::fromLatin1(HomeNetwork::RouterOutside)).toIPv4Address();
    const char bytes[] = {char(outside >> 24), char(outside >> 16), char(outside >> 8), char(outside)};
    return entry.address() == std::string(bytes, 4) && entry.game().game_port() == GamePort
        && entry.game().name() == "Home game";
}

bool TestHomeHosting::waitForListing(const QHostAddress &directory, bool listed, int timeout)
{
    QElapsedTimer waited;
    for (waited.start(); waited.elapsed() < timeout; QTest::qWait(QueryIntervalMsec)) {
        QList<ProtoBuf::DirectoryEntry> entries;
        const bool answered = listing(directory, &entries);
        if (listed ? answered && listsGame(directory) : answered && entries.isEmpty())
            return true;
    }
    return false;
}

void TestHomeHosting::hostedFromHomeUntilItEnds()
{
    server.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = network->inHome()
        << program(QStringLiteral("server"))
        << QStringList{"--port",         QString::number(GamePort),
                       "--maxplayers",   "3",
                       "--bots",         "2",
                       "--rounds",       "1",
                       "--no-discovery", "--upnp",
                       "--name",         "Home game",
                       "--announce",     QStringLiteral("%1:%2").arg(Directories[0].toString()).arg(DirectoryPort),
                       "--announce",     QStringLiteral("%1:%2").arg(Directories[1].toString()).arg(DirectoryPort)};
    QElapsedTimer sinceStart;
    sinceStart.start();
    server.start(command.first(), command.mid(1));
    QVERIFY(server.waitForStarted(5000));

    // The outcome line the client shows, once both directories reached the game.
    QByteArray output;
    const QByteArray reachable = QByteArrayLiteral("[Internet] Reachable from the internet at ")
        + HomeNetwork::RouterOutside + ':' + QByteArray::number(GamePort);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     output += server.readAll();
                     return output.contains(reachable) || output.contains("Not reachable");
                 },
                 ListedWaitMsec),
             output.constData());
    QVERIFY2(output.contains(reachable), output.constData());
    QVERIFY2(
        network->forwardings().contains(QStringLiteral("dnat ip to %1:%2").arg(HomeNetwork::HomeAddress).arg(GamePort)),
        qPrintable(network->forwardings()));
    for (const QHostAddress &directory : Directories)
        QVERIFY2(waitForListing(directory, true, ListedWaitMsec), output.constData());
    qInfo("Listed by both directories %lld ms after the server at home started", sinceStart.elapsed());

    for (void (TestHomeHosting::*step)() :
         {&TestHomeHosting::forgedRegistrationIsNotListed, &TestHomeHosting::floodAndOversizedGetNoLargerAnswers,
          &TestHomeHosting::playThroughRouter}) {
        (this->*step)();
        if (QTest::currentTestFailed())
            return;
    }

    QElapsedTimer leaving;
    leaving.start();
    if (server.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(30000));
    output += server.readAll();
    QCOMPARE(server.exitCode(), 0);
    QVERIFY2(output.contains("[Internet] The router forwards the game port no longer"), output.constData());
    QVERIFY2(!network->forwardings().contains(QStringLiteral("dnat")), qPrintable(network->forwardings()));
    qInfo("The router's forwarding was gone %lld ms after the server was told to end", leaving.elapsed());
    for (const QHostAddress &directory : Directories)
        QVERIFY(waitForListing(directory, false, AnswerWaitMsec));
    qInfo("Both lists were empty %lld ms after the server was told to end", leaving.elapsed());
}

void TestHomeHosting::outcomeSaysWhyNot_data()
{
    QTest::addColumn<bool>("atHome");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("joinWhileSearching");
    // The player's machine has no router that answers. The search takes its
    // 2 s: the game takes a player meanwhile.
    QTest::newRow("no router") << false << int(GamePort) << QString()
                               << "[Internet] Not reachable from the internet: no router answered" << true;
    // The router forwards no privileged port.
    QTest::newRow("router refuses") << true << 1000 << QString()
                                    << "[Internet] Not reachable from the internet: the router refused (" << false;
    // Nothing listens at this directory's address.
    QTest::newRow("directory unreached")
        << true << int(GamePort) << QStringLiteral("198.18.0.3:%1").arg(DirectoryPort)
        << "[Internet] Not reachable from the internet: the directory could not reach the game" << false;
}

void TestHomeHosting::outcomeSaysWhyNot()
{
    QFETCH(bool, atHome);
    QFETCH(int, port);
    QFETCH(QString, directory);
    QFETCH(QString, outcome);
    QFETCH(bool, joinWhileSearching);
    QStringList command = (atHome ? network->inHome() : network->inPlayer())
        << program(QStringLiteral("server"))
        << QStringList{"--port", QString::number(port), "--no-discovery", "--upnp"};
    if (!directory.isEmpty())
        command << QStringLiteral("--announce") << directory;
    QProcess failing;
    failing.setProcessChannelMode(QProcess::MergedChannels);
    failing.start(command.first(), command.mid(1));
    QVERIFY(failing.waitForStarted(5000));
    QByteArray output;
    if (joinWhileSearching) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += failing.readAll();
                return output.contains("[Server] Waiting for clients") && output.contains("[Internet] Asking");
            },
            AnswerWaitMsec));
        ENetHost *joining = enet_host_create(nullptr, 1, 1, 0, 0);
        QVERIFY(joining);
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        enet_host_connect(joining, &address, 1, 0);
        ENetEvent event;
        bool connected = false;
        QElapsedTimer waited;
        for (waited.start(); !connected && waited.elapsed() < AnswerWaitMsec;)
            connected = enet_host_service(joining, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
        enet_host_destroy(joining);
        output += failing.readAll();
        QVERIFY2(connected, output.constData());
        QVERIFY2(!output.contains("[Internet] Not reachable"), output.constData());
    }
    const bool told = QTest::qWaitFor(
        [&] {
            output += failing.readAll();
            return output.contains("[Internet] Reachable") || output.contains("[Internet] Not reachable");
        },
        HomeHosting::DirectoryReachMsec + ListedWaitMsec);
    ::kill(static_cast<pid_t>(failing.processId()), SIGTERM);
    QVERIFY(failing.waitForFinished(30000));
    output += failing.readAll();
    QVERIFY2(told && output.contains(outcome.toLatin1()), output.constData());
    QCOMPARE(failing.exitCode(), 0);
    QVERIFY2(!network->forwardings().contains(QStringLiteral("dnat")), qPrintable(network->forwardings()));
}

void TestHomeHosting::forgedRegistrationIsNotListed()
{
    // A registration from the player's address, for a port where nothing
    // answers the challenge.
    ProtoBuf::DirectoryPacket forged;
    forged.mutable_registration()->set_game_port(GamePort + 1);
    forged.mutable_registration()->set_name("Forged game");
    forged.mutable_registration()->set_seats(4);
    for (const QHostAddress &directory : Directories)
        asking.writeDatagram(directoryDatagram(forged, DirectoryChallengeSize), directory, DirectoryPort);
    QTest::qWait(AnswerWaitMsec);
    for (const QHostAddress &directory : Directories)
        QVERIFY(listsGame(directory));
}

void TestHomeHosting::floodAndOversizedGetNoLargerAnswers()
{
    QUdpSocket flooding;
    QVERIFY(flooding.bind(QHostAddress(QString::fromLatin1(HomeNetwork::PlayerAddress)), 0));
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(10);
    // Queries with room for a page, and bare ones a page does not fit.
    const QByteArray roomy = directoryDatagram(query, MaxDirectoryDatagram);
    const QByteArray bare = directoryDatagram(query);
    QHash<int, int> answers;
    QHash<int, qint64> largest;
    const auto readAnswers = [&](int asked) {
        while (flooding.hasPendingDatagrams()) {
            ++answers[asked];
            largest[asked] = qMax<qint64>(largest[asked], flooding.receiveDatagram().data().size());
        }
    };
    QList<QByteArray> packets{roomy, bare};
    for (int size : OversizedBytes)
        packets << QByteArray(size, '\x5a');
    for (const QByteArray &packet : qAsConst(packets)) {
        for (int i = 0; i < FloodQueries; ++i) {
            flooding.writeDatagram(packet, Directories[i % 2], DirectoryPort);
            readAnswers(packet.size());
        }
        QTest::qWait(QueryIntervalMsec);
        readAnswers(packet.size());
        qInfo("%d packets of %d bytes drew %d answers, the largest %lld bytes", FloodQueries, int(packet.size()),
              answers.value(packet.size()), largest.value(packet.size()));
        QVERIFY(largest.value(packet.size()) <= packet.size());
        QVERIFY(answers.value(packet.size()) < FloodQueries);
        // A second's budget of the flooding address is spent before the next.
        QTest::qWait(1000);
    }
    QVERIFY(answers.value(roomy.size()) > 0);
    for (int size : OversizedBytes)
        QCOMPARE(answers.value(size), 0);
    // The budget of the flooding address is its own: the lists are intact.
    for (const QHostAddress &directory : Directories)
        QVERIFY(listsGame(directory));
}

void TestHomeHosting::playThroughRouter()
{
    player = enet_host_create(nullptr, 1, 1, 0, 0);
    QVERIFY(player);
    ENetAddress address;
    QCOMPARE(enet_address_set_host(&address, HomeNetwork::RouterOutside), 0);
    address.port = GamePort;
    QElapsedTimer joining;
    joining.start();
    ENetPeer *peer = enet_host_connect(player, &address, 1, 0);
    QVERIFY(peer);
    ENetEvent event;
    bool connected = false;
    while (!connected && joining.elapsed() < AnswerWaitMsec * 2) {
        if (enet_host_service(player, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            connected = true;
    }
    QVERIFY2(connected, "The player could not join at the router's address");
    qInfo("Joined through the router in %lld ms", joining.elapsed());

    // It plays the one round, running at its hunter so that it ends soon,
    // until the server ends the game and lets it go.
    bool seated = false;
    bool ended = false;
    int updates = 0;
    Chaser chaser(0);
    QElapsedTimer playing;
    for (playing.start(); playing.elapsed() < 120000;) {
        if (enet_host_service(player, &event, 20) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            ended = true;
            break;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE)
            continue;
        const QByteArray payload(reinterpret_cast<const char *>(event.packet->data),
                                 static_cast<int>(event.packet->dataLength));
        enet_packet_destroy(event.packet);
        if (!seated) {
            ProtoBuf::Init init;
            QVERIFY(init.ParseFromArray(payload.constData(), payload.size()));
            chaser = Chaser(init.color());
            seated = true;
            continue;
        }
        ProtoBuf::MapUpdate update;
        if (!update.ParseFromArray(payload.constData(), payload.size()))
            continue;
        ++updates;
        chaser.apply(update);
        const Direction step = chaser.nextStep();
        if (step == Direction::None)
            continue;
        ProtoBuf::ClientUpdate move;
        move.set_new_direction(directionToBits(step, 0));
        const std::string bytes = move.SerializeAsString();
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    qInfo("Played %d updates through the router in %lld ms", updates, playing.elapsed());
    QVERIFY(seated);
    QVERIFY(updates > 0);
    QVERIFY2(ended, "The game did not end");
}

QTEST_GUILESS_MAIN(TestHomeHosting)
#include "tst_homehosting.moc"
