// SPDX-License-Identifier: GPL-3.0-or-later
#include "rejoinregistry.h"

#include <QSet>
#include <QtTest>

namespace {

enum class Presented {
    Same,
    OneBitFlipped,
    Truncated,
    Empty,
    OtherSeats
};

constexpr qint64 Window = 60000;
constexpr qint64 ReleasedAt = 1000;

} // namespace

Q_DECLARE_METATYPE(Presented)

class TestRejoinRegistry : public QObject
{
    Q_OBJECT

private slots:
    void tokensAreLongAndDistinct();
    void claim_data();
    void claim();
    void claimUsesTheTokenUp();
    void reissueInvalidatesTheOldToken();
    void revokedTokenIsRefused();
    void expiryReportsOnlyReleasedSeats();
    void windowZeroTurnsRejoiningOff();
};

void TestRejoinRegistry::tokensAreLongAndDistinct()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    QSet<QByteArray> tokens;
    for (int i = 0; i < 100; ++i) {
        const QByteArray token = registry.issue(playerColors[i % playerColorCount()]);
        QCOMPARE(token.size(), RejoinRegistry::TokenSize);
        tokens << token;
    }
    QCOMPARE(tokens.size(), 100);
}

void TestRejoinRegistry::claim_data()
{
    QTest::addColumn<bool>("released");
    QTest::addColumn<qint64>("claimedAt");
    QTest::addColumn<Presented>("presented");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("playing seat, its old connection not yet noticed as gone")
        << false << ReleasedAt + 10 * Window << Presented::Same << true;
    QTest::newRow("released, at once") << true << ReleasedAt << Presented::Same << true;
    QTest::newRow("released, last moment of the window") << true << ReleasedAt + Window - 1 << Presented::Same << true;
    QTest::newRow("released, window closed") << true << ReleasedAt + Window << Presented::Same << false;
    QTest::newRow("one bit wrong") << true << ReleasedAt + 5 << Presented::OneBitFlipped << false;
    QTest::newRow("a prefix") << true << ReleasedAt + 5 << Presented::Truncated << false;
    QTest::newRow("empty") << true << ReleasedAt + 5 << Presented::Empty << false;
    QTest::newRow("another seat's token gives that seat") << true << ReleasedAt + 5 << Presented::OtherSeats << true;
}

void TestRejoinRegistry::claim()
{
    QFETCH(bool, released);
    QFETCH(qint64, claimedAt);
    QFETCH(Presented, presented);
    QFETCH(bool, accepted);

    RejoinRegistry registry;
    registry.setWindow(Window);
    const QByteArray red = registry.issue(Color::Red);
    const QByteArray blue = registry.issue(Color::Blue);
    if (released) {
        registry.release(Color::Red, ReleasedAt);
        registry.release(Color::Blue, ReleasedAt);
    }

    QByteArray token = red;
    Color owner = Color::Red;
    switch (presented) {
    case Presented::Same:
        break;
    case Presented::OneBitFlipped:
        token[RejoinRegistry::TokenSize - 1] = static_cast<char>(token.at(RejoinRegistry::TokenSize - 1) ^ 1);
        break;
    case Presented::Truncated:
        token.chop(1);
        break;
    case Presented::Empty:
        token.clear();
        break;
    case Presented::OtherSeats:
        token = blue;
        owner = Color::Blue;
        break;
    }
    QCOMPARE(registry.claim(token, claimedAt), accepted ? owner : Color::None);
}

void TestRejoinRegistry::claimUsesTheTokenUp()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    const QByteArray token = registry.issue(Color::Green);
    registry.release(Color::Green, ReleasedAt);
    QVERIFY(registry.awaitsRejoin());
    QCOMPARE(registry.claim(token, ReleasedAt + 1), Color::Green);
    QVERIFY(!registry.awaitsRejoin());
    QCOMPARE(registry.claim(token, ReleasedAt + 2), Color::None);
}

void TestRejoinRegistry::reissueInvalidatesTheOldToken()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    const QByteArray first = registry.issue(Color::Red);
    const QByteArray second = registry.issue(Color::Red);
    QVERIFY(first != second);
    QCOMPARE(registry.claim(first, 0), Color::None);
    QCOMPARE(registry.claim(second, 0), Color::Red);
}

void TestRejoinRegistry::revokedTokenIsRefused()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    const QByteArray token = registry.issue(Color::Blue);
    registry.release(Color::Blue, ReleasedAt);
    registry.revoke(Color::Blue);
    QVERIFY(!registry.awaitsRejoin());
    QCOMPARE(registry.claim(token, ReleasedAt + 1), Color::None);
}

void TestRejoinRegistry::expiryReportsOnlyReleasedSeats()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    registry.issue(Color::Red);
    const QByteArray blue = registry.issue(Color::Blue);
    registry.issue(Color::Yellow);
    registry.release(Color::Red, ReleasedAt);
    registry.release(Color::Yellow, ReleasedAt + 500);

    QCOMPARE(registry.expire(ReleasedAt + Window - 1), QList<Color>());
    QCOMPARE(registry.expire(ReleasedAt + Window), QList<Color>{Color::Red});
    QVERIFY(registry.awaitsRejoin());
    QCOMPARE(registry.expire(ReleasedAt + 500 + Window), QList<Color>{Color::Yellow});
    QVERIFY(!registry.awaitsRejoin());
    // A seat still played keeps its token however long the game runs.
    QCOMPARE(registry.claim(blue, ReleasedAt + 100 * Window), Color::Blue);
}

void TestRejoinRegistry::windowZeroTurnsRejoiningOff()
{
    RejoinRegistry registry;
    registry.setWindow(Window);
    const QByteArray token = registry.issue(Color::Red);
    registry.setWindow(0);
    QVERIFY(!registry.isEnabled());
    QVERIFY(registry.issue(Color::Blue).isEmpty());
    QCOMPARE(registry.claim(token, 0), Color::None);
    registry.release(Color::Red, 0);
    QVERIFY(!registry.awaitsRejoin());
}

QTEST_GUILESS_MAIN(TestRejoinRegistry)
#include "tst_rejoinregistry.moc"
