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

// Tick n of a game is due n tick lengths after the first, whatever the
// rounds, their pauses and the work of each tick: late shots must not add up.
void TestServerTicks::ticksKeepTheirSchedule()
{
    ServerProcess server;
    QVERIFY(server.start({"--bind", "127.0.0.1", "--maxplayers", "4", "--bots", "3", "--rounds", "0"}));

    ProtocolClient client;
    QVERIFY(client.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(client.receiveInit(&init));

    // Round starts come from the round's own timer, off the tick schedule.
    QElapsedTimer clock;
    qint64 first = -1;
    qint64 last = -1;
    int ticks = 0;
    ProtoBuf::MapUpdate update;
    while (ticks <= TickCount) {
        QVERIFY2(client.receiveUpdate(&update, 1000), qPrintable(server.errorOutput()));
        server.poll();
        if (update.eating_order_size() > 0)
            continue;
        if (first < 0) {
            clock.start();
            first = 0;
        }
        last = clock.elapsed();
        ++ticks;
    }
    const qint64 expected = TickCount * TickLength;
    QVERIFY2(qAbs(last - first - expected) <= Tolerance,
             qPrintable(QStringLiteral("%1 ticks took %2 ms").arg(TickCount).arg(last - first)));
}

QTEST_MAIN(TestServerTicks)
#include "tst_serverticks.moc"
