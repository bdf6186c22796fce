// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"
#include "fixtures/serverprocess.h"
#include "honestplayer.h"
#include "net/disconnectreason.h"
#include "peerprocess.h"

#include <QApplication>
#include <QtTest>

#include <csignal>

namespace {

// How soon a bot must have taken over the figure of a player who is gone.
constexpr int TakeoverBound = 5000;

// ENet hosts that knock at the server without being players: each either
// goes through the whole handshake when served, or sends its connect once
// and never answers again.
class Strangers
{
public:
    Strangers(quint16 port, int count, bool neverAnswer)
        : halfOpen(neverAnswer)
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        for (int i = 0; i < count; ++i) {
            ENetHost *host = enet_host_create(nullptr, 1, 1, 0, 0);
            if (!host)
                continue;
            enet_host_connect(host, &address, 1, 0);
            enet_host_flush(host);
            hosts << host;
        }
    }

    ~Strangers()
    {
        for (ENetHost *host : qAsConst(hosts))
            enet_host_destroy(host);
    }

    int size() const { return hosts.size(); }

    // Serves every host once, unless they are half-open.
    void pump()
    {
        if (halfOpen)
            return;
        for (ENetHost *host : qAsConst(hosts)) {
            ENetEvent event;
            while (enet_host_service(host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    ++connected;
                if (event.type == ENET_EVENT_TYPE_DISCONNECT
                    && event.data == disconnectData(DisconnectReason::NoSeatLeft))
                    ++refused;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    ++packets;
                    enet_packet_destroy(event.packet);
                }
            }
        }
    }

    int connected = 0;
    // Connected, then told that no seat is left.
    int refused = 0;
    int packets = 0;

private:
    bool halfOpen;
    QList<ENetHost *> hosts;
};

// Plays on in slices until the server has written the line, and tells
// how long that took, or -1.
qint64 playUntilLine(HonestPlayer &honest, ServerProcess &server, const QString &line, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout) {
        honest.play(20, &server);
        if (server.outputLines().contains(line))
            return clock.elapsed();
    }
    return -1;
}

} // namespace

class TestFaultPeers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deadPlayersAreTakenOverByBots();
    void surplusAndHalfOpenConnectionsAreTurnedAway();
};

void TestFaultPeers::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestFaultPeers::cleanupTestCase()
{
    enet_deinitialize();
}

void TestFaultPeers::deadPlayersAreTakenOverByBots()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--rejoin-seconds", "0"}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    PeerProcess victim({"--port", QString::number(server.port())});
    QElapsedTimer clock;
    clock.start();
    while (!victim.waitForLine("seated", 0) && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(victim.waitForLine("seated", 0), qPrintable(victim.output() + server.output()));
    // Into play: the opening pause is over.
    honest.play(6000, &server);

    victim.kill();
    const qint64 killedTakeover = playUntilLine(honest, server, "[Connect] Actor color=blue is now a bot", 10000);
    QVERIFY2(killedTakeover >= 0, qPrintable(server.output()));
    QVERIFY2(killedTakeover <= TakeoverBound, qPrintable(QString::number(killedTakeover)));
    honest.play(2000, &server);
    QVERIFY(honest.isConnected());
    QVERIFY(honest.intervalPercentile(99) <= 275);

    // The last player's machine dies: nothing of it answers any more.
    clock.restart();
    qint64 silentTakeover = -1;
    while (clock.elapsed() < 10000 && silentTakeover < 0) {
        server.poll(10);
        if (server.outputLines().contains("[Connect] Actor color=red is now a bot"))
            silentTakeover = clock.elapsed();
    }
    QVERIFY2(silentTakeover >= 0, qPrintable(server.output()));
    QVERIFY2(silentTakeover <= TakeoverBound, qPrintable(QString::number(silentTakeover)));
    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Connect]").mid(2),
             QStringList({"[Connect] Actor color=blue is now a bot", "[Connect] Actor color=red is now a bot",
                          "[Connect] No more real players left. Exiting..."}));

    FaultFigures::add(QStringLiteral("takeover by a bot: %1 ms after SIGKILL of a player, %2 ms after a player "
                                     "fell silent; honest tick interval p99 %3 ms, peak %4 ms")
                          .arg(killedTakeover)
                          .arg(silentTakeover)
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval()));
}

void TestFaultPeers::surplusAndHalfOpenConnectionsAreTurnedAway()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--rejoin-seconds", "0"}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    PeerProcess leaver({"--port", QString::number(server.port()), "--leave-after", "7000"});
    QElapsedTimer clock;
    clock.start();
    while (!leaver.waitForLine("seated", 0) && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(leaver.waitForLine("seated", 0), qPrintable(leaver.output() + server.output()));

    // Every seat taken: nobody else gets a seat, whether it completes its
    // handshake or not; clients of the first protocol, which cannot watch,
    // are told so.
    {
        Strangers surplus(server.port(), 6, false);
        Strangers halfOpen(server.port(), 20, true);
        for (clock.restart(); clock.elapsed() < 3000;) {
            surplus.pump();
            honest.play(20, &server);
        }
        QCOMPARE(surplus.refused, surplus.connected);
        QCOMPARE(surplus.packets, 0);
    }

    // A seat freed in play: late connections get no seat, half-open ones
    // hold their slots only for the few seconds of a handshake.
    QVERIFY(playUntilLine(honest, server, "[Connect] Actor color=blue is now a bot", 6000) >= 0);
    Strangers halfOpen(server.port(), 20, true);
    Strangers late(server.port(), 3, false);
    for (clock.restart(); clock.elapsed() < 4000;) {
        late.pump();
        honest.play(20, &server);
    }
    QCOMPARE(late.refused, late.connected);
    QCOMPARE(late.packets, 0);

    QVERIFY(honest.isConnected());
    QVERIFY(server.isRunning());
    QCOMPARE(server.linesStartingWith("[Connect] New Player").size(), 2);
    QVERIFY(honest.intervalPercentile(99) <= 275);
    FaultFigures::add(QStringLiteral("surplus and half-open connections: none seated, %1 of 3 late ones connected "
                                     "and were refused; honest tick interval p99 %2 ms, peak %3 ms")
                          .arg(late.connected)
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval()));
    honest.leave();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
}

FAULT_SUITE_MAIN(TestFaultPeers)
#include "tst_faultpeers.moc"
