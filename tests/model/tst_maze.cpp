// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/messagelog.h"
#include "model/color.h"
#include "model/direction.h"
#include "model/gamerandom.h"
#include "model/map.h"

#include <QList>
#include <QPoint>
#include <QtTest>

#include <cstdlib>

Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(Direction)

namespace {

const QString NoRoomWarning = QStringLiteral("There are no more valid positions for actors left on the map");

QList<QPoint> cellsWhere(const Map &map, bool (*match)(quint32))
{
    QList<QPoint> cells;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (match(map[x][y]))
                cells.append(QPoint(x, y));
        }
    }
    return cells;
}

bool isActorWord(quint32 word)
{
    return word & Cell::Actor;
}

int distance(const QPoint &a, const QPoint &b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

// A grid of walls with free cells only at the given places.
Map wallsExcept(const QList<QPoint> &free)
{
    Map map;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            map[x][y] = Cell::Block;
    }
    for (const QPoint &cell : free)
        map[cell.x()][cell.y()] = 0;
    return map;
}

}

class TestMaze : public QObject
{
    Q_OBJECT

private slots:
    void colorNamesAndIndices_data();
    void colorNamesAndIndices();
    void playerColorTable();
    void directionVectors_data();
    void directionVectors();
    void directionBits_data();
    void directionBits();
    void bitsToDirectionFallsBack_data();
    void bitsToDirectionFallsBack();
    void mapIsAValue();
    void defaultMazeLayout();
    void fillEmptyCellsRules();
    void openingGridOfARound();
    void placeActorsWithNoActorsChangesNothing();
    void placeActorsRelaxesDistance_data();
    void placeActorsRelaxesDistance();
    void randomIndexStaysInRange();
};

void TestMaze::colorNamesAndIndices_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("none") << 0u << "none" << -1;
    QTest::newRow("red") << 1u << "red" << 0;
    QTest::newRow("blue") << 2u << "blue" << 1;
    QTest::newRow("green") << 4u << "green" << 2;
    QTest::newRow("yellow") << 8u << "yellow" << 3;
    QTest::newRow("red|blue") << 3u << "unknown" << 1;
    QTest::newRow("all four") << 15u << "unknown" << 3;
    QTest::newRow("bit 4") << 0x10u << "unknown" << 4;
    QTest::newRow("bit 9 and 1") << 0x202u << "unknown" << 9;
    QTest::newRow("bit 16") << 0x10000u << "unknown" << 16;
    QTest::newRow("bit 31") << 0x80000000u << "unknown" << 31;
}

void TestMaze::colorNamesAndIndices()
{
    QFETCH(quint32, bits);
    QFETCH(QString, name);
    QFETCH(int, index);
    const Color color = static_cast<Color>(bits);
    QCOMPARE(colorToString(color), name);
    QCOMPARE(colorIndex(color), index);
}

void TestMaze::playerColorTable()
{
    QCOMPARE(playerColorCount(), 4);
    for (int seat = 0; seat < playerColorCount(); ++seat)
        QCOMPARE(colorBits(playerColors[seat]), 1u << seat);
    QCOMPARE(playerColors[playerColorCount()], Color::None);
}

void TestMaze::directionVectors_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPoint>("vector");
    QTest::newRow("none") << 0 << QPoint(0, 0);
    QTest::newRow("left") << 1 << QPoint(-1, 0);
    QTest::newRow("right") << 2 << QPoint(1, 0);
    QTest::newRow("up") << 3 << QPoint(0, -1);
    QTest::newRow("down") << 4 << QPoint(0, 1);
    QTest::newRow("unknown 5") << 5 << QPoint(0, 0);
    QTest::newRow("unknown -1") << -1 << QPoint(0, 0);
}

void TestMaze::directionVectors()
{
    QFETCH(int, direction);
    QFETCH(QPoint, vector);
    QCOMPARE(directionVector(static_cast<Direction>(direction)), vector);
}

void TestMaze::directionBits_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<quint32>("bits");
    QTest::newRow("none") << Direction::None << 0u;
    QTest::newRow("left") << Direction::Left << 0x400u;
    QTest::newRow("right") << Direction::Right << 0x800u;
    QTest::newRow("up") << Direction::Up << 0x1000u;
    QTest::newRow("down") << Direction::Down << 0x2000u;
}

void TestMaze::directionBits()
{
    QFETCH(Direction, direction);
    QFETCH(quint32, bits);
    const Direction unknown = static_cast<Direction>(9);
    QCOMPARE(directionToBits(direction, 0xDEADu), bits);
    QCOMPARE(bitsToDirection(bits, unknown), direction);
}

void TestMaze::bitsToDirectionFallsBack_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::newRow("left|up") << (0x400u | 0x1000u);
    QTest::newRow("right|down") << (0x800u | 0x2000u);
    QTest::newRow("next bit") << 0x4000u;
    QTest::newRow("direction value, not bits") << 2u;
    QTest::newRow("all ones") << 0xFFFFFFFFu;
}

void TestMaze::bitsToDirectionFallsBack()
{
    QFETCH(quint32, bits);
    QCOMPARE(bitsToDirection(bits, Direction::None), Direction::None);
    QCOMPARE(bitsToDirection(bits, Direction::Right), Direction::Right);
    // And the other way: values outside None..Down give the caller's default.
    QCOMPARE(directionToBits(static_cast<Direction>(5), bits), bits);
    QCOMPARE(directionToBits(static_cast<Direction>(-1), bits), bits);
}

void TestMaze::mapIsAValue()
{
    Map map;
    QCOMPARE(map.cells(), QVector<quint32>(MapWidth * MapHeight, 0));
    map[3][5] = Cell::Point;
    QCOMPARE(map.cells().at(3 * MapHeight + 5), Cell::Point);

    // A copy is its own grid: writing one leaves the other as it was.
    Map copy = map;
    copy[3][5] = Cell::Block;
    copy[0][0] = Cell::Actor;
    QCOMPARE(map[3][5], Cell::Point);
    QCOMPARE(map[0][0], 0u);
    QVERIFY(copy != map);
    copy = map;
    QVERIFY(copy == map);
}

void TestMaze::defaultMazeLayout()
{
    Map grid = Map::defaultMaze();
    int blocks = 0, points = 0, empty = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const quint32 word = grid[x][y];
            QVERIFY2(word == 0 || word == Cell::Block || word == Cell::Point,
                     qPrintable(QStringLiteral("cell %1,%2 holds %3").arg(x).arg(y).arg(word)));
            blocks += word == Cell::Block;
            points += word == Cell::Point;
            empty += word == 0;
        }
    }
    QCOMPARE(blocks, 226);
    QCOMPARE(points, 14);
    QCOMPARE(empty, 355);
    // No frame of walls: the outer columns are open, the grid edge is the boundary.
    for (int y = 0; y < MapHeight; ++y) {
        QCOMPARE(grid[0][y], 0u);
        QCOMPARE(grid[MapWidth - 1][y], 0u);
    }
    // Spot checks that catch a transposed grid ([y][x] instead of [x][y]).
    QCOMPARE(grid[13][0], Cell::Block);
    QCOMPARE(grid[20][0], Cell::Block);
    QCOMPARE(grid[12][0], 0u);
    QCOMPARE(grid[34][9], 0u);
    QCOMPARE(grid[33][8], Cell::Block);
    QCOMPARE(grid[21][16], Cell::Block);
    for (const QPoint &box : {QPoint(13, 10), QPoint(14, 12), QPoint(19, 11), QPoint(24, 10)})
        QCOMPARE(grid[box.x()][box.y()], Cell::Point);
}

void TestMaze::fillEmptyCellsRules()
{
    const QList<QPair<quint32, quint32>> cases = {
        {0, Cell::Point}, // blank becomes the value
        {Cell::Point, 0}, // exactly a point becomes empty
        {Cell::Block, Cell::Block}, // walls stay
        {colorBits(Color::Green) | Cell::Actor, colorBits(Color::Green) | Cell::Actor},
        {Cell::Point | colorBits(Color::Red), Cell::Point | colorBits(Color::Red)},
        {Cell::BonusPoint, Cell::BonusPoint},
    };
    Map grid;
    for (int i = 0; i < cases.size(); ++i)
        grid[i][i] = cases[i].first;
    fillEmptyCells(grid, Cell::Point);
    for (int i = 0; i < cases.size(); ++i)
        QCOMPARE(grid[i][i], cases[i].second);
    // Every cell not written above was 0.
    QCOMPARE(grid[30][2], Cell::Point);
}

void TestMaze::openingGridOfARound()
{
    // The server's round start: maze, actors spread apart, points everywhere else.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        GameRandom random(seed);
        MessageLog log;
        Map grid = Map::defaultMaze();
        placeActors(grid, 4, playerColors, random);
        fillEmptyCells(grid, Cell::Point);

        int blocks = 0, points = 0, empty = 0;
        QMap<quint32, QPoint> actorCells;
        for (int x = 0; x < MapWidth; ++x) {
            for (int y = 0; y < MapHeight; ++y) {
                const quint32 word = grid[x][y];
                if (word & Cell::Actor) {
                    QCOMPARE(word & ~(ColorMask | Cell::Actor), 0u);
                    QVERIFY(!actorCells.contains(word));
                    actorCells.insert(word, QPoint(x, y));
                    continue;
                }
                blocks += word == Cell::Block;
                points += word == Cell::Point;
                empty += word == 0;
            }
        }
        QCOMPARE(blocks, 226);
        QCOMPARE(points, 351);
        QCOMPARE(empty, 14);
        QCOMPARE(actorCells.keys(), (QList<quint32>{0x81, 0x82, 0x84, 0x88}));
        const QList<QPoint> starts = actorCells.values();
        for (int a = 0; a < starts.size(); ++a) {
            for (int b = a + 1; b < starts.size(); ++b)
                QVERIFY2(distance(starts[a], starts[b]) >= 5, qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
        QCOMPARE(log.warnings().count(NoRoomWarning), 0);
    }
}

void TestMaze::placeActorsWithNoActorsChangesNothing()
{
    MessageLog log;
    Map grid = Map::defaultMaze();
    Map reference = Map::defaultMaze();
    GameRandom random(1);
    placeActors(grid, 0, playerColors, random);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            QCOMPARE(grid[x][y], reference[x][y]);
    }
    QCOMPARE(log.warnings().count(NoRoomWarning), 0);
}

void TestMaze::placeActorsRelaxesDistance_data()
{
    QTest::addColumn<int>("apart");
    QTest::addColumn<int>("warnings");
    // Two free cells for two actors. The last placement always empties the
    // free list (one warning); cells closer than the distance also make
    // earlier attempts fail, each lowering it by 2.
    QTest::newRow("10 apart: last actor empties the list") << 10 << 1;
    QTest::newRow("4 apart: one retry at distance 3") << 4 << 2;
    QTest::newRow("2 apart: retries at 3 and 1") << 2 << 3;
}

void TestMaze::placeActorsRelaxesDistance()
{
    QFETCH(int, apart);
    QFETCH(int, warnings);
    const QPoint first(3, 5);
    const QPoint second(3 + apart, 5);
    for (unsigned seed = 1; seed <= 10; ++seed) {
        GameRandom random(seed);
        MessageLog log;
        Map grid = wallsExcept({first, second});
        const Color colors[] = {Color::Blue, Color::Yellow};
        placeActors(grid, 2, colors, random);
        QCOMPARE(log.warnings().count(NoRoomWarning), warnings);
        const QList<QPoint> actorCells = cellsWhere(grid, isActorWord);
        QCOMPARE(actorCells, (QList<QPoint>{first, second}));
        // Each colour once: the failed attempts left no stray actor word behind.
        QCOMPARE(grid[first.x()][first.y()] | grid[second.x()][second.y()],
                 Cell::Actor | colorBits(Color::Blue) | colorBits(Color::Yellow));
    }
}

void TestMaze::randomIndexStaysInRange()
{
    GameRandom random(7);
    QVector<int> hits(5, 0);
    for (int i = 0; i < 5000; ++i) {
        const double u = random.fraction();
        QVERIFY(u >= 0.0 && u < 1.0);
        const int r = random.index(5);
        QVERIFY(r >= 0 && r < 5);
        ++hits[r];
    }
    for (int r = 0; r < 5; ++r)
        QVERIFY2(hits[r] > 800, qPrintable(QStringLiteral("index %1 drawn %2 times").arg(r).arg(hits[r])));
    // One seed, one sequence: a recorded game can be played again. The
    // first draws of seed 99 are fixed, so no change of generator or
    // arithmetic goes unnoticed.
    GameRandom first(99);
    GameRandom second(1);
    second.seed(99);
    QVector<int> drawn;
    for (int i = 0; i < 8; ++i) {
        const int r = first.index(1000);
        QCOMPARE(second.index(1000), r);
        drawn << r;
    }
    QCOMPARE(drawn, (QVector<int>{434, 981, 670, 139, 643, 477, 767, 268}));
}

QTEST_GUILESS_MAIN(TestMaze)
#include "tst_maze.moc"
