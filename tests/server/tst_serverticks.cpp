// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

constexpr qint64 TickLength = 250;
constexpr int TickCount = 200;
constexpr qint64 Tolerance = 50;

} // namespace

class TestServerTicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ticksKeepTheirSchedule();
};

void TestServerTicks::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestServerTicks::cleanupTestCase()
{
    enet_deinitialize();
}

// Tick n of a round is due n tick lengths after the round's grid, whatever
// the pauses and the work of each tick: late shots must not add up. Each
// round starts the schedule afresh, as the opening pause counts from there.
void TestServerTicks::ticksKeepTheirSchedule()
{
    ServerProcess server;
    QVERIFY(server.start({"--bind", "127.0.0.1", "--maxplayers", "4", "--bots", "3", "--rounds", "0"}));

    ProtocolClient client;
    QVERIFY(client.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(client.receiveInit(&init));

    QElapsedTimer clock;
    clock.start();
    qint64 roundBegan = -1;
    int ticksOfRound = 0;
    // How far the last tick of each round was off its slot: the drift the
    // round's ticks added up.
    qint64 drift = 0;
    qint64 worstDrift = 0;
    int ticks = 0;
    ProtoBuf::MapUpdate update;
    while (ticks <= TickCount) {
        QVERIFY2(client.receiveUpdate(&update, 1000), qPrintable(server.errorOutput()));
        server.poll();
        const qint64 now = clock.elapsed();
        if (update.eating_order_size() > 0) {
            if (qAbs(drift) > qAbs(worstDrift))
                worstDrift = drift;
            roundBegan = now;
            ticksOfRound = 0;
            drift = 0;
            continue;
        }
        ++ticks;
        if (roundBegan < 0)
            continue;
        ++ticksOfRound;
        drift = now - roundBegan - ticksOfRound * TickLength;
    }
    if (qAbs(drift) > qAbs(worstDrift))
        worstDrift = drift;
    QVERIFY2(qAbs(worstDrift) <= Tolerance,
             qPrintable(QStringLiteral("a round's last tick came %1 ms off its slot").arg(worstDrift)));
}

QTEST_MAIN(TestServerTicks)
#include "tst_serverticks.moc"
