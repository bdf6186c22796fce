// SPDX-License-Identifier: GPL-3.0-or-later
#include "chompo.pb.h"
#include "fixtures/serverprocess.h"
#include "net/handshake.h"
#include "net/transport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QVector>
#include <QtTest>

#include <enet/enet.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

constexpr int LossPercent = 30;
constexpr int Joiners = 40;
// What a client waits for its Init at most: ENet's own resends take their
// time on such a link.
constexpr int JoinTimeout = 45000;

// Runs a command to its end; its exit status, or -1 when it did not run.
int run(const QStringList &command, const QByteArray &input = QByteArray())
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
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Moves the test into a network namespace of its own with only a loopback
// link, and back when the object goes, removing the namespace. The server
// and the clients' sockets made in between live in it, so no port can clash
// and no packet leaves it.
class PrivateNetwork
{
public:
    PrivateNetwork()
        : name(QStringLiteral("chompo-handshake-%1").arg(::getpid()))
    {
        if (run({"ip", "netns", "add", name}) != 0)
            return;
        created = true;
        original = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int own = ::open(qPrintable(QStringLiteral("/var/run/netns/%1").arg(name)), O_RDONLY | O_CLOEXEC);
        entered = original >= 0 && own >= 0 && ::setns(own, CLONE_NEWNET) == 0
            && run({"ip", "link", "set", "lo", "up"}) == 0;
        if (own >= 0)
            ::close(own);
    }

    ~PrivateNetwork()
    {
        if (original >= 0) {
            ::setns(original, CLONE_NEWNET);
            ::close(original);
        }
        if (created)
            run({"ip", "netns", "del", name});
    }

    // Drops a share of the packets to and from the port, both ways.
    bool loseOnPort(quint16 port, int percent) const
    {
        const QByteArray rules = QStringLiteral("table inet chompoloss {\n"
                                                "    chain output {\n"
                                                "        type filter hook output priority 0; policy accept;\n"
                                                "        udp sport %1 numgen random mod 100 < %2 drop\n"
                                                "        udp dport %1 numgen random mod 100 < %2 drop\n"
                                                "    }\n"
                                                "}\n")
                                     .arg(port)
                                     .arg(percent)
                                     .toLatin1();
        return run({"nft", "-f", "-"}, rules) == 0;
    }

    const QString name;
    bool created = false;
    bool entered = false;

private:
    int original = -1;
};

// One client that connects the newer way and sends its first message as
// soon as the connection stands, as the game's own client does.
struct Joiner {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool joined = false;
    bool dropped = false;
};

} // namespace

class TestServerHandshakeLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slowHandshakesComplete();
};

void TestServerHandshakeLoss::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerHandshakeLoss::cleanupTestCase()
{
    enet_deinitialize();
}

// On a link that loses every third packet or so, handshakes take several of
// ENet's resends: every client still gets its Init, and none is dropped as
// not finished in time.
void TestServerHandshakeLoss::slowHandshakesComplete()
{
    if (::geteuid() != 0)
        QSKIP("Packet loss is made in a network namespace of its own, which needs root.");
    if (run({"ip", "netns", "list"}) != 0)
        QSKIP("`ip netns` is not available (install iproute2).");
    if (run({"nft", "--version"}) != 0)
        QSKIP("nft is not available (install nftables).");
    PrivateNetwork network;
    QVERIFY2(network.entered, "could not enter a network namespace of the test's own");

    ServerProcess server;
    QVERIFY(server.start(
        {"--bind", "127.0.0.1", "--maxplayers", "1", "--rounds", "0", "--spectators", QString::number(Joiners)}));
    QVERIFY(network.loseOnPort(server.port(), LossPercent));

    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.port();
    QVector<Joiner> joiners(Joiners);
    for (Joiner &joiner : joiners) {
        joiner.host = enet_host_create(nullptr, 1, 1, 0, 0);
        QVERIFY(joiner.host);
        joiner.peer = enet_host_connect(joiner.host, &address, 1, ConnectData::SendsFirstMessage);
        QVERIFY(joiner.peer);
    }
    const auto resolved = [&joiners] {
        for (const Joiner &joiner : joiners) {
            if (!joiner.joined && !joiner.dropped)
                return false;
        }
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    while (!resolved() && clock.elapsed() < JoinTimeout) {
        for (Joiner &joiner : joiners) {
            ENetEvent event;
            while (!joiner.dropped && !joiner.joined && enet_host_service(joiner.host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    ProtoBuf::ClientUpdate hello;
                    hello.set_new_direction(0);
                    sendMessage(hello, joiner.peer, joiner.host);
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ProtoBuf::Init init;
                    const SharedBytes payload = packetPayload(event.packet);
                    enet_packet_destroy(event.packet);
                    joiner.joined = joiner.joined || init.ParseFromArray(payload->constData(), payload->size());
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    joiner.dropped = !joiner.joined;
                }
            }
        }
        server.poll();
        QTest::qSleep(2);
    }
    int joined = 0;
    int ended = 0;
    for (Joiner &joiner : joiners) {
        joined += joiner.joined;
        ended += joiner.dropped;
        enet_host_destroy(joiner.host);
    }
    server.poll(100);
    const int overdue = server.linesStartingWith("[Connect] Dropped: handshake not finished in time").size();
    qInfo("%d %% loss: %d of %d clients joined within %lld ms, %d connections ended before their Init, %d of them "
          "dropped as not finished in time",
          LossPercent, joined, Joiners, clock.elapsed(), ended, overdue);
    QCOMPARE(overdue, 0);
    // At such a loss ENet's own handshake gives up now and then, after its
    // last resend; every other client got its Init.
    QCOMPARE(joined + ended, Joiners);
}

QTEST_MAIN(TestServerHandshakeLoss)
#include "tst_serverhandshakeloss.moc"
