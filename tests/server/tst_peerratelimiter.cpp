// SPDX-License-Identifier: GPL-3.0-or-later
#include "peerratelimiter.h"

#include <QtTest>

namespace {

// Messages of one second: how many parse, how many do not, and the size of each.
struct Second {
    int valid;
    int invalid;
    int bytes = 1;
};

using Pattern = QVector<Second>;

Pattern repeat(Second second, int count)
{
    return Pattern(count, second);
}

struct Outcome {
    // Index of the second in which the peer was first cut off, or -1.
    int cutOffSecond = -1;
    PeerRateLimiter::Abuse abuse = PeerRateLimiter::Abuse::None;
    QVector<int> handled;
};

// Spreads each second's messages evenly over it, the invalid ones first.
Outcome replay(const Pattern &pattern)
{
    PeerRateLimiter limiter;
    Outcome outcome;
    for (int second = 0; second < pattern.size(); ++second) {
        const int count = pattern.at(second).valid + pattern.at(second).invalid;
        int handled = 0;
        for (int i = 0; i < count; ++i) {
            const qint64 now = 1000 * second + 1000 * i / count;
            const PeerRateLimiter::Verdict verdict = limiter.admit(now, pattern.at(second).bytes);
            if (verdict == PeerRateLimiter::Verdict::CutOff) {
                if (outcome.cutOffSecond < 0)
                    outcome.cutOffSecond = second;
                continue;
            }
            if (verdict == PeerRateLimiter::Verdict::Drop)
                continue;
            ++handled;
            if (i < pattern.at(second).invalid)
                limiter.reportInvalid();
        }
        outcome.handled << handled;
    }
    outcome.abuse = limiter.abuse();
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(Pattern)
Q_DECLARE_METATYPE(PeerRateLimiter::Abuse)

class TestPeerRateLimiter : public QObject
{
    Q_OBJECT

private slots:
    void traffic_data();
    void traffic();
    void cutOffIsFinal();
    void overflowCutsOffAtOnce();
};

void TestPeerRateLimiter::traffic_data()
{
    using Abuse = PeerRateLimiter::Abuse;
    const int limit = PeerRateLimiter::MessagesPerSecond;
    const Second flood{1000, 0};
    const Second idle{0, 0};
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<int>("cutOffSecond");
    QTest::addColumn<Abuse>("abuse");
    QTest::addColumn<int>("handledPerSecond");

    QTest::newRow("a player") << repeat({8, 0}, 20) << -1 << Abuse::None << 8;
    QTest::newRow("at the limit") << repeat({limit, 0}, 20) << -1 << Abuse::None << limit;
    QTest::newRow("one over the limit") << repeat({limit + 1, 0}, 6) << 3 << Abuse::Flooding << limit;
    QTest::newRow("flood") << repeat(flood, 6) << 3 << Abuse::Flooding << limit;
    QTest::newRow("garbage") << repeat({0, 5}, 6) << 3 << Abuse::Garbage << 5;
    QTest::newRow("garbage flood") << repeat({0, 1000}, 6) << 3 << Abuse::Flooding << limit;
    QTest::newRow("some garbage among valid messages") << repeat({1, 5}, 20) << -1 << Abuse::None << 6;
    QTest::newRow("bursts of two seconds between quiet ones")
        << (repeat(flood, 2) + repeat(idle, 2) + repeat(flood, 2) + repeat(idle, 2) + repeat(flood, 2)
            + repeat({1, 0}, 1))
        << -1 << Abuse::Flooding << -1;
    QTest::newRow("flood with a quiet second")
        << (repeat(flood, 2) + repeat(idle, 1) + repeat(flood, 3)) << 5 << Abuse::Flooding << -1;
    QTest::newRow("flood after a long calm") << (repeat({3, 0}, 30) + repeat(flood, 4)) << 33 << Abuse::Flooding << -1;
    const int bytes = PeerRateLimiter::BytesPerSecond;
    QTest::newRow("large messages at the byte limit") << repeat({4, 0, bytes / 4}, 20) << -1 << Abuse::None << 4;
    QTest::newRow("few messages over the byte limit") << repeat({5, 0, bytes / 4}, 6) << 3 << Abuse::Flooding << 4;
    QTest::newRow("a message larger than a second's bytes")
        << repeat({1, 0, bytes + 1}, 6) << 3 << Abuse::Flooding << 0;
}

void TestPeerRateLimiter::traffic()
{
    QFETCH(Pattern, pattern);
    QFETCH(int, cutOffSecond);
    QFETCH(PeerRateLimiter::Abuse, abuse);
    QFETCH(int, handledPerSecond);

    const Outcome outcome = replay(pattern);
    QCOMPARE(outcome.cutOffSecond, cutOffSecond);
    QCOMPARE(outcome.abuse, abuse);
    for (int second = 0; second < pattern.size(); ++second) {
        QVERIFY(outcome.handled.at(second) <= PeerRateLimiter::MessagesPerSecond);
        if (handledPerSecond >= 0 && (cutOffSecond < 0 || second < cutOffSecond))
            QCOMPARE(outcome.handled.at(second), handledPerSecond);
    }
}

void TestPeerRateLimiter::cutOffIsFinal()
{
    PeerRateLimiter limiter;
    for (qint64 now = 0; now < 3000; ++now)
        limiter.admit(now, 1);
    QCOMPARE(limiter.admit(3000, 1), PeerRateLimiter::Verdict::CutOff);
    // Hours of silence do not make it a player again.
    QCOMPARE(limiter.admit(3000 + 3600 * 1000, 1), PeerRateLimiter::Verdict::CutOff);
}

// What waited unread beyond what ENet holds for a peer is a flood, however
// the seconds before it looked.
void TestPeerRateLimiter::overflowCutsOffAtOnce()
{
    PeerRateLimiter limiter;
    QCOMPARE(limiter.admit(0, 1), PeerRateLimiter::Verdict::Handle);
    limiter.reportOverflow();
    QCOMPARE(limiter.admit(1, 1), PeerRateLimiter::Verdict::CutOff);
    QCOMPARE(limiter.abuse(), PeerRateLimiter::Abuse::Flooding);
    QCOMPARE(limiter.admit(3600 * 1000, 1), PeerRateLimiter::Verdict::CutOff);
}

QTEST_APPLESS_MAIN(TestPeerRateLimiter)
#include "tst_peerratelimiter.moc"
