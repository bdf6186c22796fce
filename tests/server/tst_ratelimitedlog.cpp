// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/messagelog.h"
#include "ratelimitedlog.h"

#include <QtTest>

namespace {

// A warning every period ms from 0 until (excluded) end, with the log
// flushed at every tick of 250 ms in between, as the server does.
void warnSteadily(RateLimitedLog &log, qint64 period, qint64 end)
{
    for (qint64 now = 0; now < end; now += 250) {
        for (qint64 at = ((now + period - 1) / period) * period; at < now + 250 && at < end; at += period)
            log.warn(QStringLiteral("bad packet"), at);
        log.flush(now + 250);
    }
}

} // namespace

class TestRateLimitedLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fewWarningsAreWrittenAsTheyCome();
    void floodIsSummedUpOncePerInterval();
    void quietIntervalStartsAfresh();
    void finishWritesWhatIsHeldBack();

private:
    QScopedPointer<MessageLog> written;
};

void TestRateLimitedLog::init()
{
    written.reset(new MessageLog);
}

void TestRateLimitedLog::cleanup()
{
    written.reset();
}

void TestRateLimitedLog::fewWarningsAreWrittenAsTheyCome()
{
    RateLimitedLog log;
    for (int i = 0; i < RateLimitedLog::Burst; ++i)
        log.warn(QStringLiteral("warning %1").arg(i), 100 * i);
    log.flush(60000);
    log.finish(60000);
    QCOMPARE(written->warnings(), QStringList({"warning 0", "warning 1", "warning 2", "warning 3", "warning 4"}));
}

void TestRateLimitedLog::floodIsSummedUpOncePerInterval()
{
    // 1,000 warnings a second for a minute.
    RateLimitedLog log;
    warnSteadily(log, 1, 60000);
    QCOMPARE(written->warnings().size(), RateLimitedLog::Burst + 6);
    for (int i = 0; i < RateLimitedLog::Burst; ++i)
        QCOMPARE(written->warnings().at(i), QStringLiteral("bad packet"));
    QCOMPARE(written->warnings().at(RateLimitedLog::Burst),
             QStringLiteral("bad packet (%1 more like it in the last 10 s)").arg(10000 - RateLimitedLog::Burst));
    QCOMPARE(written->warnings().last(), QStringLiteral("bad packet (10000 more like it in the last 10 s)"));

    // The flood has stopped: one more interval is quiet, then the log is.
    log.flush(80000);
    log.finish(90000);
    QCOMPARE(written->warnings().size(), RateLimitedLog::Burst + 6);
}

void TestRateLimitedLog::quietIntervalStartsAfresh()
{
    RateLimitedLog log;
    for (int i = 0; i < 7; ++i)
        log.warn(QStringLiteral("first %1").arg(i), i);
    log.flush(10006);
    log.flush(20006);
    for (int i = 0; i < 3; ++i)
        log.warn(QStringLiteral("second %1").arg(i), 30000 + i);
    QCOMPARE(written->warnings(),
             QStringList({"first 0", "first 1", "first 2", "first 3", "first 4",
                          "first 6 (2 more like it in the last 10 s)", "second 0", "second 1", "second 2"}));
}

void TestRateLimitedLog::finishWritesWhatIsHeldBack()
{
    RateLimitedLog log;
    for (int i = 0; i < 8; ++i)
        log.warn(QStringLiteral("bad packet"), 100 * i);
    log.finish(1500);
    QCOMPARE(written->warnings().size(), RateLimitedLog::Burst + 1);
    QCOMPARE(written->warnings().last(), QStringLiteral("bad packet (3 more like it in the last 2 s)"));
    log.finish(1600);
    QCOMPARE(written->warnings().size(), RateLimitedLog::Burst + 1);
}

QTEST_APPLESS_MAIN(TestRateLimitedLog)
#include "tst_ratelimitedlog.moc"
