// SPDX-License-Identifier: GPL-3.0-or-later
#include "seattable.h"

#include <QtTest>

Q_DECLARE_METATYPE(Color)

namespace {

// Stand-ins: the table only keys on the peers.
ENetPeer first{};
ENetPeer second{};
ENetPeer third{};

constexpr qint64 Window = 30000;

} // namespace

class TestSeatTable : public QObject
{
    Q_OBJECT

private slots:
    void seatsFillInTheirOrder_data();
    void seatsFillInTheirOrder();
    void botKeepsTheSeatForItsPlayer_data();
    void botKeepsTheSeatForItsPlayer();
    void playerWhoLeftBeforeTheGameTakesTheSeatBack();
    void newConnectionOfASeatReplacesTheOld();
};

void TestSeatTable::seatsFillInTheirOrder_data()
{
    QTest::addColumn<unsigned>("seats");
    QTest::addColumn<unsigned>("bots");
    QTest::addColumn<QList<Color>>("players");
    QTest::addColumn<QList<Color>>("filled");

    QTest::newRow("no bots") << 3u << 0u << QList<Color>{Color::Red, Color::Blue, Color::Green} << QList<Color>{};
    QTest::newRow("the last seats are bots") << 4u << 2u << QList<Color>{Color::Red, Color::Blue} << QList<Color>{};
    QTest::newRow("started early: the free seats go to bots")
        << 4u << 1u << QList<Color>{Color::Red} << QList<Color>{Color::Blue, Color::Green};
    QTest::newRow("one seat, nobody came") << 1u << 0u << QList<Color>{} << QList<Color>{Color::Red};
}

void TestSeatTable::seatsFillInTheirOrder()
{
    QFETCH(unsigned, seats);
    QFETCH(unsigned, bots);
    QFETCH(QList<Color>, players);
    QFETCH(QList<Color>, filled);

    SeatTable table;
    table.open(seats, bots);
    QCOMPARE(table.bots().size(), int(bots));
    QCOMPARE(table.names().names().size(), int(seats));
    ENetPeer peers[4] = {};
    for (int i = 0; i < players.size(); ++i) {
        const Color color = table.freeSeat(seats);
        QCOMPARE(color, players.at(i));
        table.seat(&peers[i], color);
        QVERIFY(table.isPlaced(&peers[i]));
    }
    QCOMPARE(table.humans(), unsigned(players.size()));

    QCOMPARE(table.fillWithBots(seats), filled);
    QCOMPARE(table.freeSeat(seats), Color::None);
    QCOMPARE(table.humans() + unsigned(table.bots().size()), seats);
    for (Color color : filled)
        QVERIFY(table.names().names().at(colorIndex(color)).startsWith(QLatin1String("Bot ")));
}

void TestSeatTable::botKeepsTheSeatForItsPlayer_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<qint64>("window");
    QTest::addColumn<bool>("kept");

    QTest::newRow("left: kept") << true << Window << true;
    QTest::newRow("cut off: not kept") << false << Window << false;
    QTest::newRow("rejoining off") << true << qint64(0) << false;
}

void TestSeatTable::botKeepsTheSeatForItsPlayer()
{
    QFETCH(bool, keep);
    QFETCH(qint64, window);
    QFETCH(bool, kept);

    SeatTable table;
    table.rejoins().setWindow(window);
    table.open(3, 1);
    table.seat(&first, Color::Red);
    table.seat(&second, Color::Blue);
    table.names().setPlayerName(1, QStringLiteral("Anna"));
    const QByteArray token = table.rejoins().issue(Color::Blue);

    QCOMPARE(table.unseat(&second), Color::Blue);
    QCOMPARE(table.unseat(&second), Color::None);
    QCOMPARE(table.turnIntoBot(Color::Blue, keep, 1000), kept);
    QCOMPARE(table.bots(), (QList<Color>{Color::Green, Color::Blue}));
    QCOMPARE(table.names().names().at(1).startsWith(QLatin1String("Bot ")), true);
    QCOMPARE(table.rejoins().awaitsRejoin(), kept);

    QCOMPARE(table.rejoins().claim(token, 2000), kept ? Color::Blue : Color::None);
    if (!kept)
        return;
    QVERIFY(table.giveBack(Color::Blue));
    QVERIFY(!table.giveBack(Color::Blue));
    table.seat(&third, Color::Blue);
    QCOMPARE(table.bots(), QList<Color>{Color::Green});
    QCOMPARE(table.names().names().at(1), QStringLiteral("Anna"));
}

void TestSeatTable::playerWhoLeftBeforeTheGameTakesTheSeatBack()
{
    SeatTable table;
    table.rejoins().setWindow(Window);
    table.open(2, 0);
    table.seat(&first, Color::Red);
    table.seat(&second, Color::Blue);
    const QByteArray token = table.rejoins().issue(Color::Red);

    QCOMPARE(table.unseat(&first), Color::Red);
    table.freeUnplayed(Color::Red, 1000);
    // Free for the next player, and for the token until the window closes.
    QCOMPARE(table.freeSeat(2), Color::Red);
    QVERIFY(table.bots().isEmpty());
    QCOMPARE(table.rejoins().claim(token, 1000 + Window - 1), Color::Red);
}

void TestSeatTable::newConnectionOfASeatReplacesTheOld()
{
    SeatTable table;
    table.open(3, 0);
    table.seat(&first, Color::Red);
    table.seat(&second, Color::Blue);
    table.addSpectator(&third);

    QCOMPARE(table.unseat(Color::Blue), &second);
    QCOMPARE(table.unseat(Color::Blue), nullptr);
    table.seat(&second, Color::Green);
    QCOMPARE(table.players(), (QMap<ENetPeer *, Color>{{&first, Color::Red}, {&second, Color::Green}}));

    QVERIFY(table.isPlaced(&third));
    QVERIFY(table.removeSpectator(&third));
    QVERIFY(!table.removeSpectator(&third));
    QVERIFY(!table.isPlaced(&third));
    table.clearPeers();
    QCOMPARE(table.humans(), 0u);
}

QTEST_GUILESS_MAIN(TestSeatTable)
#include "tst_seattable.moc"
