// SPDX-License-Identifier: GPL-3.0-or-later
#include "tickschedule.h"

#include <QtTest>

namespace {

constexpr qint64 TickLength = 250;

} // namespace

class TestTickSchedule : public QObject
{
    Q_OBJECT

private slots:
    void ticksKeepTheGrid_data();
    void ticksKeepTheGrid();
    void restartBeginsANewGrid();
};

void TestTickSchedule::ticksKeepTheGrid_data()
{
    // When each tick ran, in ms since the grid began, and the delay to the
    // next one that each run must ask of the timer.
    QTest::addColumn<QList<qint64>>("runs");
    QTest::addColumn<QList<qint64>>("delays");
    QTest::newRow("on time") << QList<qint64>{0, 250, 500, 750} << QList<qint64>{250, 250, 250, 250};
    // Each tick shot late is followed by a shorter wait: tick n stays due at
    // n tick lengths, the lateness never adds up.
    QTest::newRow("late shots") << QList<qint64>{3, 262, 510, 759, 1001} << QList<qint64>{247, 238, 240, 241, 249};
    QTest::newRow("an early shot") << QList<qint64>{0, 245, 500} << QList<qint64>{250, 255, 250};
    // A stall of three tick lengths: the slots it passed are skipped, the
    // next tick is due at the next slot of the grid.
    QTest::newRow("a stall") << QList<qint64>{0, 900, 1003} << QList<qint64>{250, 100, 247};
    // A tick that ran on a later slot has that slot's tick behind it.
    QTest::newRow("a stall to a slot") << QList<qint64>{0, 1000, 1250} << QList<qint64>{250, 250, 250};
}

void TestTickSchedule::ticksKeepTheGrid()
{
    QFETCH(QList<qint64>, runs);
    QFETCH(QList<qint64>, delays);
    TickSchedule schedule(TickLength);
    schedule.restart();
    QList<qint64> asked;
    for (qint64 run : qAsConst(runs))
        asked << schedule.delayToNext(run);
    QCOMPARE(asked, delays);
}

// Each round starts its grid afresh: the ticks of the last one count no more.
void TestTickSchedule::restartBeginsANewGrid()
{
    TickSchedule schedule(TickLength);
    schedule.restart();
    for (qint64 run : {0, 250, 500, 750})
        schedule.delayToNext(run);
    schedule.restart();
    QCOMPARE(schedule.delayToNext(10), 240);
    QCOMPARE(schedule.delayToNext(250), 250);
}

QTEST_MAIN(TestTickSchedule)
#include "tst_tickschedule.moc"
