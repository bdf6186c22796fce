// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/gamerandom.h"
#include "scenefixture.h"
#include "servermode.h"

#include <QPair>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// A round's map renewed on the items of the last round must be the scene a
// cleared map gives: every item, colour, wall piece, figure and point count.
class TestMapRenewal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renewedMapEqualsClearedOne_data();
    void renewedMapEqualsClearedOne();
    void eatenPointsAreTakenAgain_data();
    void eatenPointsAreTakenAgain();
};

namespace {

const Color Seats[] = {Color::Red, Color::Blue, Color::Green, Color::Yellow};

Map roundMaze(quint64 seed)
{
    Map maze = Map::defaultMaze();
    GameRandom random(seed);
    placeActors(maze, 4, Seats, random);
    fillEmptyCells(maze, Cell::Point);
    return maze;
}

QPoint firstCell(const Map &map, quint32 word)
{
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (map[x][y] == word)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

// A point with a wall on its left.
QPoint pointBesideWall(const Map &map)
{
    for (int x = 1; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (map[x][y] == Cell::Point && map[x - 1][y] == Cell::Block)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

void TestMapRenewal::initTestCase()
{
    serverMode = true;
}

void TestMapRenewal::renewedMapEqualsClearedOne_data()
{
    QTest::addColumn<QString>("lastRound");
    QTest::newRow("untouched maze") << QString();
    QTest::newRow("points eaten") << QStringLiteral("eat");
    QTest::newRow("block coloured") << QStringLiteral("colour");
    QTest::newRow("bonus point left") << QStringLiteral("bonus");
    // A block of the last round beside a wall: the wall's piece joined it.
    QTest::newRow("extra block gone") << QStringLiteral("block");
    QTest::newRow("every point eaten") << QStringLiteral("all");
}

void TestMapRenewal::renewedMapEqualsClearedOne()
{
    QFETCH(QString, lastRound);
    QList<Color> order(std::begin(Seats), std::end(Seats));
    order << order.first();

    TestScene renewed;
    TestScene cleared;
    Map first = roundMaze(1);
    const QPoint point = firstCell(first, Cell::Point);
    const QPoint wall = firstCell(first, Cell::Block);
    if (lastRound == QLatin1String("block")) {
        const QPoint beside = pointBesideWall(first);
        QVERIFY(beside.x() > 0);
        first[beside.x()][beside.y()] = Cell::Block;
    }
    for (TestScene *scene : {&renewed, &cleared}) {
        scene->setEatingOrder(order);
        scene->updateMap(first);
    }

    Map tick;
    if (lastRound == QLatin1String("eat")) {
        tick[point.x()][point.y()] = Cell::Eaten | bits(Color::Red);
    } else if (lastRound == QLatin1String("colour")) {
        tick[wall.x()][wall.y()] = Cell::Block | bits(Color::Blue);
    } else if (lastRound == QLatin1String("bonus")) {
        tick[point.x()][point.y()] = Cell::Eaten | bits(Color::Red);
        renewed.updateMap(tick);
        tick = Map();
        tick[point.x()][point.y()] = Cell::BonusPoint;
    } else if (lastRound == QLatin1String("all")) {
        for (int x = 0; x < MapWidth; ++x) {
            for (int y = 0; y < MapHeight; ++y) {
                if (first[x][y] == Cell::Point)
                    tick[x][y] = Cell::Eaten | bits(Color::Green);
            }
        }
    }
    renewed.updateMap(tick);

    // The next round places the figures elsewhere.
    const Map next = roundMaze(2);
    cleared.clearMap();
    QSignalSpy clearedEmpty(&cleared, &SceneHolder::allPointsRemoved);
    cleared.updateMap(next);
    QSignalSpy renewedEmpty(&renewed, &SceneHolder::allPointsRemoved);
    renewed.renewMap(next);

    const QString difference = firstDifference(describeScene(renewed), describeScene(cleared));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(renewed.snapshot(), cleared.snapshot());
    QCOMPARE(renewedEmpty.count(), clearedEmpty.count());
}

void TestMapRenewal::eatenPointsAreTakenAgain_data()
{
    QTest::addColumn<bool>("everyPoint");
    QTest::newRow("one point eaten") << false;
    QTest::newRow("every point eaten") << true;
}

// A scene that reuses its eaten points gives the next round the scene a
// cleared map gives, on the points of the last round where they stood.
void TestMapRenewal::eatenPointsAreTakenAgain()
{
    QFETCH(bool, everyPoint);
    QList<Color> order(std::begin(Seats), std::end(Seats));
    order << order.first();
    TestScene reusing;
    reusing.setReusesEatenPoints(true);
    TestScene cleared;
    const Map first = roundMaze(1);
    for (TestScene *scene : {&reusing, &cleared}) {
        scene->setEatingOrder(order);
        scene->updateMap(first);
    }

    Map tick;
    QList<QPair<QPoint, QPointer<GameEntity>>> eaten;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (first[x][y] == Cell::Point && (everyPoint || eaten.isEmpty())) {
                tick[x][y] = Cell::Eaten | bits(Color::Green);
                eaten.append({QPoint(x, y), reusing.itemAt(x, y)});
            }
        }
    }
    const int pointsBefore = reusing.pointsLeft();
    QSignalSpy reusingEmpty(&reusing, &SceneHolder::allPointsRemoved);
    reusing.updateMap(tick);
    reusing.updateMap(Map());
    QCOMPARE(reusing.pointsLeft(), pointsBefore - eaten.size());
    QCOMPARE(reusingEmpty.count(), everyPoint ? 1 : 0);
    for (const auto &point : qAsConst(eaten)) {
        QVERIFY(point.second);
        QVERIFY(!reusing.itemAt(point.first.x(), point.first.y()));
    }

    const Map next = roundMaze(2);
    cleared.clearMap();
    cleared.updateMap(next);
    reusing.renewMap(next);
    QStringList renewedScene = describeScene(reusing).split(QLatin1Char('\n'));
    QStringList clearedScene = describeScene(cleared).split(QLatin1Char('\n'));
    // The spares the new round left where its figures stand are not in the
    // grid, but still in the scene.
    renewedScene.removeLast();
    clearedScene.removeLast();
    QCOMPARE(renewedScene, clearedScene);
    QCOMPARE(reusing.pointsLeft(), cleared.pointsLeft());
    QCOMPARE(reusing.snapshot(), cleared.snapshot());
    int takenAgain = 0;
    for (const auto &point : qAsConst(eaten)) {
        if (next[point.first.x()][point.first.y()] == Cell::Point) {
            QCOMPARE(reusing.itemAt(point.first.x(), point.first.y()), point.second.data());
            ++takenAgain;
        }
    }
    QVERIFY(takenAgain > 0);
}

QTEST_MAIN(TestMapRenewal)
#include "tst_maprenewal.moc"
