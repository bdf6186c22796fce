// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwidget/scoremodel.h"

#include <QtTest>

namespace {
ProtoBuf::MapUpdate scores(const QList<quint32> &round, const QList<quint32> &game, const QStringList &names = {})
{
    ProtoBuf::MapUpdate update;
    for (quint32 points : round)
        update.add_round_points(points);
    for (quint32 points : game)
        update.add_game_points(points);
    for (const QString &name : names)
        update.add_names(name.toStdString());
    return update;
}
}

Q_DECLARE_METATYPE(Color)

// The numbers behind the score boxes and the verdict they give.
class TestScoreModel : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void updatesKeepWhatTheyLack();
    void resetForgetsTheLastGame();
    void placings_data();
    void placings();
    void roundsWon_data();
    void roundsWon();
};

void TestScoreModel::verdict_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<Color>("own");
    QTest::addColumn<QList<quint32>>("gamePoints");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("winner");
    QTest::addColumn<QString>("verdict");

    const QStringList named{"Anna", "Bert", "Cleo", "Dora"};
    QTest::newRow("highest total") << 3 << Color::Red << QList<quint32>{300, 200, 100} << named << true << "You won!";
    QTest::newRow("a tie with the best other wins")
        << 3 << Color::Red << QList<quint32>{200, 200, 100} << named << true << "You won!";
    QTest::newRow("all zero") << 4 << Color::Yellow << QList<quint32>{0, 0, 0, 0} << named << true << "You won!";
    QTest::newRow("another is higher") << 3 << Color::Red << QList<quint32>{200, 100, 210} << named << false
                                       << "Cleo won!";
    QTest::newRow("two best others share the win")
        << 4 << Color::Green << QList<quint32>{5, 9, 1, 9} << named << false << "Bert and Dora won!";
    QTest::newRow("numbers, not texts, compare")
        << 3 << Color::Red << QList<quint32>{90, 100, 5} << named << false << "Bert won!";
    QTest::newRow("no names: the seats' own")
        << 2 << Color::Red << QList<quint32>{1, 2} << QStringList() << false << "You lost!";
    QTest::newRow("an empty name is the seat's own")
        << 3 << Color::Blue << QList<quint32>{1, 1, 7} << QStringList{"Anna", "Bert", " \x01 "} << false
        << "Player 3 won!";
    QTest::newRow("a watcher sees one winner")
        << 3 << Color::None << QList<quint32>{100, 300, 200} << QStringList() << false << "Player 2 won!";
    QTest::newRow("a watcher sees a tie")
        << 3 << Color::None << QList<quint32>{300, 100, 300} << named << false << "Anna and Cleo won!";
    QTest::newRow("a watcher of a game without points")
        << 2 << Color::None << QList<quint32>{0, 0} << QStringList() << false << "Player 1 and Player 2 won!";
}

void TestScoreModel::verdict()
{
    QFETCH(int, seats);
    QFETCH(Color, own);
    QFETCH(QList<quint32>, gamePoints);
    QFETCH(QStringList, names);
    QFETCH(bool, winner);
    QFETCH(QString, verdict);

    ScoreModel model;
    model.reset(seats, own);
    const QList<quint32> roundPoints = QVector<quint32>(gamePoints.size(), 0).toList();
    model.update(scores(roundPoints, gamePoints, names));
    QCOMPARE(model.isWinner(), winner);
    QCOMPARE(model.verdict(), verdict);
    QCOMPARE(model.hasNames(), !names.isEmpty());
}

void TestScoreModel::updatesKeepWhatTheyLack()
{
    ScoreModel model;
    model.reset(3, Color::Blue);
    model.update(scores({1, 2, 3}, {10, 20, 30}, {"Anna", "Be\x1brt", "abcdefghijklmnopqrst"}));
    QCOMPARE(model.seatCount(), 3);
    QCOMPARE(model.roundPoints(2), 3u);
    QCOMPARE(model.gamePoints(1), 20u);
    // Cleaned as a score box may show them.
    QCOMPARE(model.name(1), QStringLiteral("Bert"));
    QCOMPARE(model.name(2), QStringLiteral("abcdefghijklmnop"));

    // Later updates without names keep them; entries beyond the seats are not read.
    model.update(scores({4, 5, 6, 7}, {40, 50, 60, 70}));
    QCOMPARE(model.name(0), QStringLiteral("Anna"));
    QCOMPARE(model.roundPoints(2), 6u);
    QCOMPARE(model.gamePoints(2), 60u);
    QCOMPARE(model.verdict(), QStringLiteral("abcdefghijklmnop won!"));

    // Fewer names than seats: the rest go by their seat.
    model.update(scores({}, {}, {"Zoë"}));
    QCOMPARE(model.name(0), QStringLiteral("Zoë"));
    QCOMPARE(model.name(1), QStringLiteral("Player 2"));
    QCOMPARE(model.gamePoints(0), 40u);
}

void TestScoreModel::resetForgetsTheLastGame()
{
    ScoreModel model;
    model.reset(2, Color::Red);
    model.update(scores({1, 2}, {10, 20}, {"Anna", "Bert"}));
    model.reset(3, Color::None);
    QCOMPARE(model.seatCount(), 3);
    QVERIFY(!model.hasNames());
    QCOMPARE(model.gamePoints(1), 0u);
    QCOMPARE(model.name(1), QStringLiteral("Player 2"));
    QCOMPARE(model.verdict(), QStringLiteral("Player 1 and Player 2 and Player 3 won!"));
}

void TestScoreModel::placings_data()
{
    QTest::addColumn<QList<quint32>>("totals");
    // Seats best first, and the place of each of them.
    QTest::addColumn<QList<int>>("seats");
    QTest::addColumn<QList<int>>("places");

    QTest::newRow("all different") << QList<quint32>{10, 40, 30, 20} << QList<int>{1, 2, 3, 0}
                                   << QList<int>{1, 2, 3, 4};
    QTest::newRow("a tie for the first place")
        << QList<quint32>{50, 10, 50, 20} << QList<int>{0, 2, 3, 1} << QList<int>{1, 1, 3, 4};
    QTest::newRow("a tie in the middle") << QList<quint32>{5, 30, 30, 40} << QList<int>{3, 1, 2, 0}
                                         << QList<int>{1, 2, 2, 4};
    QTest::newRow("a tie for the last place")
        << QList<quint32>{0, 90, 0, 0} << QList<int>{1, 0, 2, 3} << QList<int>{1, 2, 2, 2};
    QTest::newRow("nobody scored") << QList<quint32>{0, 0, 0} << QList<int>{0, 1, 2} << QList<int>{1, 1, 1};
    QTest::newRow("numbers, not texts, compare")
        << QList<quint32>{9, 100, 10} << QList<int>{1, 2, 0} << QList<int>{1, 2, 3};
    QTest::newRow("two seats") << QList<quint32>{7, 8} << QList<int>{1, 0} << QList<int>{1, 2};
}

void TestScoreModel::placings()
{
    QFETCH(QList<quint32>, totals);
    QFETCH(QList<int>, seats);
    QFETCH(QList<int>, places);

    ScoreModel model;
    model.reset(totals.size(), Color::None);
    model.update(scores(QVector<quint32>(totals.size(), 0).toList(), totals));
    QList<int> gotSeats;
    QList<int> gotPlaces;
    for (const ScoreModel::Placing &placing : model.placings()) {
        gotSeats << placing.seat;
        gotPlaces << placing.place;
    }
    QCOMPARE(gotSeats, seats);
    QCOMPARE(gotPlaces, places);
}

void TestScoreModel::roundsWon_data()
{
    // The totals of each round's first update; the last entry is the
    // game's end.
    QTest::addColumn<QList<QList<quint32>>>("roundStarts");
    QTest::addColumn<QList<int>>("won");

    QTest::newRow("one winner per round")
        << QList<QList<quint32>>{{0, 0, 0}, {50, 10, 0}, {60, 80, 0}, {60, 90, 100}} << QList<int>{1, 1, 1};
    QTest::newRow("the last round counts without a round after it")
        << QList<QList<quint32>>{{0, 0}, {0, 30}, {40, 30}} << QList<int>{1, 1};
    QTest::newRow("the gain counts, not the total")
        << QList<QList<quint32>>{{0, 0}, {100, 0}, {110, 50}} << QList<int>{1, 1};
    QTest::newRow("an equal gain is won by both")
        << QList<QList<quint32>>{{0, 0, 0}, {20, 20, 5}} << QList<int>{1, 1, 0};
    QTest::newRow("a round without gains has no winner")
        << QList<QList<quint32>>{{0, 0}, {0, 0}, {10, 0}} << QList<int>{1, 0};
    QTest::newRow("joined late: the rounds before are not known")
        << QList<QList<quint32>>{{300, 200}, {300, 260}} << QList<int>{0, 1};
}

void TestScoreModel::roundsWon()
{
    QFETCH(QList<QList<quint32>>, roundStarts);
    QFETCH(QList<int>, won);

    ScoreModel model;
    model.reset(won.size(), Color::Red);
    const QList<quint32> zero = QVector<quint32>(won.size(), 0).toList();
    for (int index = 0; index < roundStarts.size(); ++index) {
        ProtoBuf::MapUpdate update = scores(zero, roundStarts.at(index));
        // The game's last update begins no round.
        if (index + 1 < roundStarts.size())
            update.add_eating_order(1);
        model.update(update);
        // Updates within a round change nothing.
        model.update(scores({3, 1}, roundStarts.at(index)));
    }
    QList<int> got;
    for (int seat = 0; seat < won.size(); ++seat)
        got << model.roundsWon(seat);
    QCOMPARE(got, won);
}

QTEST_APPLESS_MAIN(TestScoreModel)
#include "tst_scoremodel.moc"
