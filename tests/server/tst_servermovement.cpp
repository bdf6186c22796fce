// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "servermode.h"
#include "testserver.h"

#include <QtTest>

namespace {

Color colorOf(QChar letter)
{
    switch (letter.toLower().toLatin1()) {
    case 'r':
        return Color::Red;
    case 'b':
        return Color::Blue;
    case 'g':
        return Color::Green;
    case 'y':
        return Color::Yellow;
    default:
        return Color::None;
    }
}

QList<Color> orderOf(const QString &letters)
{
    QList<Color> order;
    for (QChar letter : letters)
        order << colorOf(letter);
    return order;
}

quint32 bits(Color color)
{
    return colorBits(color);
}

} // namespace

class TestServerMovement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void singleFigure_data();
    void singleFigure();
    void enteringAnotherColorsBlockKills();
    void meetings_data();
    void meetings();
    void twoFiguresOnOnePointBothScore();
    void figureWithoutWishIsLeftAlone();
};

void TestServerMovement::initTestCase()
{
    serverMode = true;
}

void TestServerMovement::singleFigure_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("wish");
    QTest::addColumn<QPoint>("expectedCell");
    QTest::addColumn<quint32>("expectedWord");
    QTest::addColumn<int>("expectedPoints");
    QTest::addColumn<bool>("wishKept");

    const quint32 stands = bits(Color::Red) | Cell::Actor;
    const quint32 eats = stands | Cell::Eaten;
    const int none = int(Direction::None), left = int(Direction::Left), right = int(Direction::Right),
              up = int(Direction::Up), down = int(Direction::Down);

    QTest::newRow("blocked wish in a corridor: carries on")
        << QStringList{"#####", " r.. ", "#####"} << QPoint() << right << up << QPoint(2, 1) << eats << 10 << true;
    QTest::newRow("corridor ends at a wall: stops, wish dropped")
        << QStringList{"####", " r# ", "####"} << QPoint() << right << up << QPoint(1, 1) << stands << 0 << false;
    QTest::newRow("wish taken as soon as the way opens")
        << QStringList{"#.#", " r ", "###"} << QPoint() << right << up << QPoint(1, 0) << eats << 10 << true;
    QTest::newRow("no wish carries on in the current direction")
        << QStringList{"r. "} << QPoint() << right << none << QPoint(1, 0) << eats << 10 << true;
    QTest::newRow("wall ahead of a standing figure")
        << QStringList{"r#"} << QPoint() << none << right << QPoint(0, 0) << stands << 0 << false;
    QTest::newRow("left edge is clamped to the own cell")
        << QStringList{"r  "} << QPoint() << none << left << QPoint(0, 0) << stands << 0 << false;
    QTest::newRow("top edge while moving up")
        << QStringList{"r"} << QPoint(5, 0) << up << up << QPoint(5, 0) << stands << 0 << false;
    QTest::newRow("right edge falls back to the current direction")
        << QStringList{" r", "  "} << QPoint(33, 15) << down << right << QPoint(34, 16) << stands << 0 << true;
    QTest::newRow("bottom right corner, both ways outward")
        << QStringList{"r"} << QPoint(34, 16) << down << right << QPoint(34, 16) << stands << 0 << false;
    QTest::newRow("bonus point") << QStringList{"r*"} << QPoint() << none << right << QPoint(1, 0) << eats << 100
                                 << true;
    QTest::newRow("block of the own colour lets it pass")
        << QStringList{"rR"} << QPoint() << none << right << QPoint(1, 0) << stands << 0 << true;
    QTest::newRow("down into a point") << QStringList{"r", "."} << QPoint() << left << down << QPoint(0, 1) << eats
                                       << 10 << true;
}

void TestServerMovement::singleFigure()
{
    QFETCH(QStringList, rows);
    QFETCH(QPoint, origin);
    QFETCH(int, current);
    QFETCH(int, wish);
    QFETCH(QPoint, expectedCell);
    QFETCH(quint32, expectedWord);
    QFETCH(int, expectedPoints);
    QFETCH(bool, wishKept);

    TestServer placed;
    placed.load(rows, {Color::Red, Color::Blue, Color::Green}, origin);
    Actor *red = placed.figure(Color::Red);
    QVERIFY(red);
    red->setDirection(Direction(current));
    placed.actorMovements[Color::Red] = Direction(wish);

    const Map words = placed.step();

    QCOMPARE(placed.cellOf(Color::Red), expectedCell);
    QCOMPARE(words[expectedCell.x()][expectedCell.y()], expectedWord);
    QCOMPARE(red->roundPoints(), expectedPoints);
    QCOMPARE(placed.actorMovements.contains(Color::Red), wishKept);
    if (wishKept)
        QCOMPARE(placed.actorMovements.value(Color::Red), Direction(wish));
    QVERIFY(!placed.finishRoundPending);
}

void TestServerMovement::enteringAnotherColorsBlockKills()
{
    TestServer server;
    server.load({"rB  b"}, {Color::Red, Color::Blue, Color::Green});
    Actor *red = server.figure(Color::Red);
    Actor *blue = server.figure(Color::Blue);
    red->addRoundPoints(30);
    blue->addRoundPoints(5);
    server.actorMovements[Color::Red] = Direction::Right;

    const Map words = server.step();

    QCOMPARE(words[1][0], bits(Color::Red) | Cell::Death | Cell::Actor);
    QCOMPARE(server.cellOf(Color::Red), QPoint(1, 0));
    QCOMPARE(blue->roundPoints(), 35);
    QCOMPARE(red->roundPoints(), 0);
    QCOMPARE(red->gamePoints(), 0);
    QVERIFY(server.finishRoundPending);
}

void TestServerMovement::meetings_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("order");
    // Pairs of figure letter and arrow: the figure's direction and its wish.
    QTest::addColumn<QString>("moves");
    // Pairs of figure letter and the column it stands in afterwards.
    QTest::addColumn<QString>("expectedColumns");
    QTest::addColumn<int>("deathColumn");
    QTest::addColumn<QString>("eaterAndEaten");

    QTest::newRow("head-on neighbours: the lower colour eats") << "rb"
                                                               << "rbg"
                                                               << "r>b<"
                                                               << "r1b1" << 1 << "rb";
    // The kill word names both colours, so the eater is drawn back into it.
    QTest::newRow("head-on neighbours: the higher colour eats") << "rb"
                                                                << "brg"
                                                                << "r>b<"
                                                                << "r1b1" << 1 << "br";
    QTest::newRow("heading for the same cell") << " r b"
                                               << "rbg"
                                               << "r>b<"
                                               << "r2b2" << 2 << "rb";
    QTest::newRow("a standing figure is eaten in its cell") << "rb"
                                                            << "rbg"
                                                            << "r>"
                                                            << "r1b1" << 1 << "rb";
    QTest::newRow("followers moving the same way never meet") << "rb  "
                                                              << "rbg"
                                                              << "r>b>"
                                                              << "r1b2" << -1 << "";
    QTest::newRow("no eating relation, same target cell: the higher colour stays") << " r g"
                                                                                   << "rbgy"
                                                                                   << "r>g<"
                                                                                   << "r2g3" << -1 << "";
    QTest::newRow("no eating relation, swapping head-on: both stay") << "rg"
                                                                     << "rbgy"
                                                                     << "r>g<"
                                                                     << "r0g1" << -1 << "";
}

void TestServerMovement::meetings()
{
    QFETCH(QString, row);
    QFETCH(QString, order);
    QFETCH(QString, moves);
    QFETCH(QString, expectedColumns);
    QFETCH(int, deathColumn);
    QFETCH(QString, eaterAndEaten);

    TestServer server;
    server.load({row}, orderOf(order));
    QMap<Color, int> pointsBefore;
    int points = 10;
    for (Color color : server.eatingOrder()) {
        if (pointsBefore.contains(color) || !server.figure(color))
            continue;
        server.figure(color)->addRoundPoints(points);
        pointsBefore[color] = points;
        points *= 2;
    }
    for (int i = 0; i < moves.size(); i += 2) {
        const Color color = colorOf(moves.at(i));
        server.figure(color)->setDirection(directionOf(moves.at(i + 1)));
        server.actorMovements[color] = directionOf(moves.at(i + 1));
    }

    const Map words = server.step();

    for (int i = 0; i < expectedColumns.size(); i += 2) {
        const Color color = colorOf(expectedColumns.at(i));
        QCOMPARE(server.cellOf(color), QPoint(expectedColumns.mid(i + 1, 1).toInt(), 0));
    }
    QCOMPARE(server.finishRoundPending, deathColumn >= 0);
    for (int x = 0; x < row.size(); ++x) {
        const quint32 word = words[x][0];
        QCOMPARE(bool(word & Cell::Death), x == deathColumn);
    }
    if (deathColumn < 0) {
        for (auto before = pointsBefore.cbegin(); before != pointsBefore.cend(); ++before)
            QCOMPARE(server.figure(before.key())->roundPoints(), before.value());
        return;
    }
    const Color eater = colorOf(eaterAndEaten.at(0));
    const Color eaten = colorOf(eaterAndEaten.at(1));
    QCOMPARE(words[deathColumn][0], Cell::Actor | Cell::Death | bits(eater) | bits(eaten));
    QCOMPARE(server.figure(eater)->roundPoints(), pointsBefore[eater] + pointsBefore[eaten]);
    QCOMPARE(server.figure(eaten)->roundPoints(), 0);
    QCOMPARE(server.figure(eaten)->gamePoints(), 0);
}

void TestServerMovement::twoFiguresOnOnePointBothScore()
{
    TestServer server;
    server.load({" r ", "b. "}, {Color::Red, Color::Blue, Color::Green});
    server.actorMovements[Color::Red] = Direction::Down;
    server.actorMovements[Color::Blue] = Direction::Right;

    const Map words = server.step();

    // Blue's Eaten word replaced red's; both Actor bits and the kill are added.
    QCOMPARE(words[1][1], bits(Color::Blue) | Cell::Eaten | Cell::Actor | Cell::Death | bits(Color::Red));
    QCOMPARE(server.figure(Color::Red)->roundPoints(), 20);
    QCOMPARE(server.figure(Color::Blue)->roundPoints(), 0);
    QCOMPARE(server.cellOf(Color::Red), QPoint(1, 1));
    QCOMPARE(server.cellOf(Color::Blue), QPoint(1, 1));
}

void TestServerMovement::figureWithoutWishIsLeftAlone()
{
    TestServer server;
    server.load({"r b."}, {Color::Red, Color::Blue, Color::Green});
    server.figure(Color::Blue)->setDirection(Direction::Right);
    server.actorMovements[Color::Red] = Direction::Right;

    const Map words = server.step();

    QCOMPARE(server.cellOf(Color::Blue), QPoint(2, 0));
    QCOMPARE(server.figure(Color::Blue)->direction(), Direction::Right);
    QCOMPARE(words[2][0], 0u);
    QCOMPARE(words[3][0], 0u);
    QCOMPARE(words[1][0], bits(Color::Red) | Cell::Actor);
}

QTEST_MAIN(TestServerMovement)
#include "tst_servermovement.moc"
