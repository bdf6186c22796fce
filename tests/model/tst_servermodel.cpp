// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/gamerandom.h"
#include "model/point.h"
#include "scenefixture.h"
#include "servermode.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(EnterResult)

namespace {

const QList<Color> FourPlayers = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red};

// An item that records who entered it, to watch when the scene runs effects.
class RecordingEntity : public GameEntity
{
public:
    void onEntered(Actor *actor) override { enteredBy << actor->color(); }
    QList<Color> enteredBy;
};

// Puts a recording item into a scene cell the way the scene stores items.
RecordingEntity *plantRecorder(TestScene &scene, int x, int y)
{
    RecordingEntity *item = new RecordingEntity;
    scene.addItem(item);
    item->setPos(SceneHolder::cellToPos(x, y));
    scene.grid[x][y] = item;
    return item;
}

// Two actors' start words, applied so that the actors exist.
void placeActor(TestScene &scene, Color color, int x, int y)
{
    Map grid;
    grid[x][y] = bits(color) | Cell::Actor;
    scene.updateCell(grid, x, y);
}

}

class TestServerModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void itemsCarryNoPictures();
    void itemTypes();
    void enterRules_data();
    void enterRules();
    void canEat_data();
    void canEat();
    void finishRoundKeepsOrDropsPoints();
    void actorSteps_data();
    void actorSteps();
    void moveTo_data();
    void moveTo();
    void resetAndDieInServer();

    void sceneConstruction();
    void openingGridBuildsTheMaze();
    void eatenItemIsDeletedOneUpdateLater();
    void allPointsRemovedFollowsTheLastPoint();
    void sceneWithoutPointsReportsEveryUpdate();
    void deathOnAnItemRunsAtTheNextUpdate();
    void actorsAppearAtTheirCellAndStepAfterwards();
    void blockMasksAtTheGridEdge();
    void resentBlockKeepsItsJoins();
    void replacedItemDropsItsPendingEffect();
    void wordsNamingNoActor_data();
    void wordsNamingNoActor();
    void emptyEatingOrderCreatesNoActor();
    void clearMapKeepsActorsAndScores();
    void plainSceneClearLeavesNothingDangling();
    void twoScenesFedOneStreamEndIdentical();
};

void TestServerModel::initTestCase()
{
    serverMode = true;
}

void TestServerModel::itemsCarryNoPictures()
{
    Point point;
    BonusPoint bonus;
    Block wall(Color::None, 0);
    Block colored(Color::Yellow, 15);
    for (PixmapItem *item : QList<PixmapItem *>{&point, &bonus, &wall, &colored}) {
        QVERIFY(item->pixmap().isNull());
        QCOMPARE(item->sourceRect(), QRect(0, 0, 0, 0));
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 0, 0));
    }
    QCOMPARE(colored.neighbours(), 15);

    // An actor is a bare 16 x 16 position: no frames, animations or sound.
    Actor actor(Color::Green, true);
    QCOMPARE(actor.boundingRect(), QRectF(0, 0, 16, 16));
    QVERIFY(actor.childItems().isEmpty());
    QVERIFY(actor.children().isEmpty());
    QVERIFY(actor.icon().pixmap().isNull());
    QCOMPARE(actor.zValue(), 40.0);
    QVERIFY(!actor.isMoving());
}

void TestServerModel::itemTypes()
{
    GameEntity entity;
    Block block(Color::Red, 0);
    Point point;
    BonusPoint bonus;
    Actor actor(Color::Red, false);
    QCOMPARE(entity.type(), 0x10001);
    QCOMPARE(block.type(), 0x10010);
    QCOMPARE(point.type(), 0x10020);
    QCOMPARE(bonus.type(), 0x10040);
    QCOMPARE(actor.type(), 0x10080);
    QGraphicsItem *item = &block;
    QCOMPARE(qgraphicsitem_cast<Block *>(item), &block);
    QCOMPARE(qgraphicsitem_cast<Point *>(item), nullptr);
    QCOMPARE(entity.color(), Color::None);
    QCOMPARE(block.color(), Color::Red);
}

void TestServerModel::enterRules_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<Color>("itemColor");
    QTest::addColumn<Color>("actorColor");
    QTest::addColumn<bool>("enterable");
    QTest::addColumn<EnterResult>("result");
    QTest::addColumn<int>("points");

    QTest::newRow("point") << "point" << Color::None << Color::Blue << true << EnterResult::Consumed << 10;
    QTest::newRow("bonus point") << "bonus" << Color::None << Color::Blue << true << EnterResult::Consumed << 100;
    QTest::newRow("wall") << "block" << Color::None << Color::Blue << false << EnterResult::Nothing << 0;
    QTest::newRow("own coloured block") << "block" << Color::Blue << Color::Blue << true << EnterResult::Nothing << 0;
    QTest::newRow("other coloured block")
        << "block" << Color::Yellow << Color::Blue << true << EnterResult::Killed << 0;
    QTest::newRow("red block, green actor")
        << "block" << Color::Red << Color::Green << true << EnterResult::Killed << 0;
    QTest::newRow("plain entity") << "entity" << Color::None << Color::Red << true << EnterResult::Nothing << 0;
}

void TestServerModel::enterRules()
{
    QFETCH(QString, item);
    QFETCH(Color, itemColor);
    QFETCH(Color, actorColor);
    QFETCH(bool, enterable);
    QFETCH(EnterResult, result);
    QFETCH(int, points);

    QScopedPointer<GameEntity> entity;
    if (item == QLatin1String("point"))
        entity.reset(new Point);
    else if (item == QLatin1String("bonus"))
        entity.reset(new BonusPoint);
    else if (item == QLatin1String("block"))
        entity.reset(new Block(itemColor, 0));
    else
        entity.reset(new GameEntity);

    Actor actor(actorColor, false);
    actor.addRoundPoints(5);
    QCOMPARE(entity->isEnterable(&actor), enterable);
    QCOMPARE(entity->enter(&actor), result);
    QCOMPARE(actor.roundPoints(), 5 + points);
    // The rule holds every time it is asked, not only the first.
    QCOMPARE(entity->enter(&actor), result);
    QCOMPARE(actor.roundPoints(), 5 + 2 * points);
    QCOMPARE(actor.gamePoints(), 0);
}

void TestServerModel::canEat_data()
{
    QTest::addColumn<QList<Color>>("order");
    QTest::addColumn<Color>("eater");
    QTest::addColumn<Color>("prey");
    QTest::addColumn<bool>("eats");

    const QList<Color> cycle = {Color::Red, Color::Blue, Color::Green, Color::Red};
    QTest::newRow("red eats blue") << cycle << Color::Red << Color::Blue << true;
    QTest::newRow("blue eats green") << cycle << Color::Blue << Color::Green << true;
    QTest::newRow("green eats red") << cycle << Color::Green << Color::Red << true;
    QTest::newRow("blue does not eat red") << cycle << Color::Blue << Color::Red << false;
    QTest::newRow("red does not eat green") << cycle << Color::Red << Color::Green << false;
    QTest::newRow("no colour eats itself") << cycle << Color::Red << Color::Red << false;
    QTest::newRow("missing colour eats the first") << cycle << Color::Yellow << Color::Red << true;
    QTest::newRow("missing colour eats only the first") << cycle << Color::Yellow << Color::Blue << false;
    QTest::newRow("empty order") << QList<Color>() << Color::Red << Color::Blue << false;
    QTest::newRow("one seat") << QList<Color>{Color::Red, Color::Red} << Color::Red << Color::Red << false;
    // Orders as they may arrive from the wire.
    const QList<Color> unclosed = {Color::Red, Color::Blue, Color::Green};
    QTest::newRow("unclosed: last colour eats nothing") << unclosed << Color::Green << Color::Red << false;
    QTest::newRow("unclosed: inner relation holds") << unclosed << Color::Blue << Color::Green << true;
    QTest::newRow("single entry") << QList<Color>{Color::Blue} << Color::Blue << Color::Red << false;
    const QList<Color> odd = {Color::Red, static_cast<Color>(3), Color::Blue};
    QTest::newRow("odd value between") << odd << Color::Red << Color::Blue << false;
}

void TestServerModel::canEat()
{
    QFETCH(QList<Color>, order);
    QFETCH(Color, eater);
    QFETCH(Color, prey);
    QFETCH(bool, eats);
    Actor a(eater, false);
    Actor b(prey, false);
    QCOMPARE(a.canEat(&b, order), eats);
    QVERIFY(!a.canEat(nullptr, order));
}

void TestServerModel::finishRoundKeepsOrDropsPoints()
{
    Actor actor(Color::Blue, false);
    actor.addRoundPoints(10);
    actor.finishRound(false);
    QCOMPARE(actor.gamePoints(), 10);
    QCOMPARE(actor.roundPoints(), 0);
    actor.addRoundPoints(10);
    actor.addRoundPoints(100);
    actor.finishRound(true);
    QCOMPARE(actor.gamePoints(), 10);
    QCOMPARE(actor.roundPoints(), 0);
}

void TestServerModel::actorSteps_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("left") << Direction::Left << QPointF(32, 48);
    QTest::newRow("right") << Direction::Right << QPointF(64, 48);
    QTest::newRow("up") << Direction::Up << QPointF(48, 32);
    QTest::newRow("down") << Direction::Down << QPointF(48, 64);
    QTest::newRow("none") << Direction::None << QPointF(48, 48);
}

void TestServerModel::actorSteps()
{
    QFETCH(Direction, direction);
    QFETCH(QPointF, end);
    Actor actor(Color::Red, false);
    actor.setPos(48, 48);
    actor.setDirection(Direction::Up);
    QCOMPARE(actor.pos(), QPointF(48, 48));
    actor.move(direction);
    QCOMPARE(actor.pos(), end);
    QCOMPARE(actor.direction(), direction);
}

void TestServerModel::moveTo_data()
{
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<Direction>("direction");
    QTest::newRow("one cell right") << QPointF(32, 32) << QPoint(48, 32) << QPointF(48, 32) << Direction::Right;
    QTest::newRow("two cells right: one step")
        << QPointF(32, 32) << QPoint(64, 32) << QPointF(48, 32) << Direction::Right;
    QTest::newRow("diagonal: horizontal first")
        << QPointF(32, 32) << QPoint(16, 64) << QPointF(16, 32) << Direction::Left;
    QTest::newRow("down") << QPointF(32, 32) << QPoint(32, 48) << QPointF(32, 48) << Direction::Down;
    QTest::newRow("up") << QPointF(32, 32) << QPoint(32, 0) << QPointF(32, 16) << Direction::Up;
    QTest::newRow("same cell") << QPointF(32, 32) << QPoint(32, 32) << QPointF(32, 32) << Direction::None;
    QTest::newRow("half pixel rounds up")
        << QPointF(31.5, 32) << QPoint(32, 32) << QPointF(31.5, 32) << Direction::None;
    QTest::newRow("just above half") << QPointF(32.5, 32) << QPoint(32, 32) << QPointF(16.5, 32) << Direction::Left;
}

void TestServerModel::moveTo()
{
    QFETCH(QPointF, start);
    QFETCH(QPoint, target);
    QFETCH(QPointF, end);
    QFETCH(Direction, direction);
    Actor actor(Color::Yellow, false);
    actor.setPos(start);
    actor.setDirection(Direction::Down);
    actor.moveTo(target.x(), target.y());
    QCOMPARE(actor.pos(), end);
    QCOMPARE(actor.direction(), direction);
}

void TestServerModel::resetAndDieInServer()
{
    Actor victim(Color::Blue, false);
    Actor eater(Color::Red, false);
    QVERIFY(victim.takeSnapNext());
    QVERIFY(!victim.takeSnapNext());
    victim.setPos(80, 16);
    victim.move(Direction::Left);

    victim.die();
    victim.onEntered(&eater);
    QCOMPARE(victim.pos(), QPointF(64, 16));
    QCOMPARE(victim.direction(), Direction::Left);
    QCOMPARE(victim.zValue(), 20.0);
    QVERIFY(!victim.takeSnapNext());

    victim.reset();
    QCOMPARE(victim.direction(), Direction::None);
    QCOMPARE(victim.pos(), QPointF(64, 16));
    QVERIFY(victim.takeSnapNext());
}

void TestServerModel::sceneConstruction()
{
    TestScene scene;
    QCOMPARE(scene.sceneRect(), QRectF(0, 0, 560, 272));
    QCOMPARE(scene.backgroundBrush(), QBrush(Qt::black, Qt::SolidPattern));
    QCOMPARE(scene.pointsLeft(), 0);
    QCOMPARE(scene.ownColor(), Color::None);
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(scene.grid.size(), MapWidth);
    for (const auto &column : scene.grid) {
        QCOMPARE(column.size(), MapHeight);
        QCOMPARE(column.count(nullptr), MapHeight);
    }
    QCOMPARE(SceneHolder::cellToPos(34, 16), QPoint(544, 256));
    QCOMPARE(SceneHolder::posToCell(559, 271), QPoint(34, 16));
    QCOMPARE(SceneHolder::posToCell(15, 16), QPoint(0, 1));
}

void TestServerModel::openingGridBuildsTheMaze()
{
    GameRandom random(3);
    Map grid = Map::defaultMaze();
    placeActors(grid, 4, playerColors, random);
    fillEmptyCells(grid, Cell::Point);

    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    scene.updateMap(grid);

    int blocks = 0, points = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const quint32 word = grid[x][y];
            GameEntity *item = scene.itemAt(x, y);
            if (word == Cell::Block) {
                QVERIFY(item && item->type() == Block::Type);
                QCOMPARE(item->pos(), QPointF(16 * x, 16 * y));
                ++blocks;
            } else if (word == Cell::Point) {
                QVERIFY(item && item->type() == Point::Type);
                ++points;
            } else {
                QVERIFY(!item);
            }
            if (word & Cell::Actor) {
                Actor *actor = scene.actor(static_cast<Color>(word & ColorMask));
                QVERIFY(actor);
                QCOMPARE(actor->pos(), QPointF(16 * x, 16 * y));
                QVERIFY(!actor->isLocal());
            }
        }
    }
    QCOMPARE(blocks, 226);
    QCOMPARE(points, 351);
    QCOMPARE(scene.pointsLeft(), 351);
    QCOMPARE(scene.actors.keys(), (QList<Color>{Color::Red, Color::Blue, Color::Green, Color::Yellow}));
    QCOMPARE(scene.items().size(), 226 + 351 + 4);

    // Walls join their neighbours: row 1 starts " ####", row 0 is open above it.
    const auto mask = [&](int x, int y) { return qgraphicsitem_cast<Block *>(scene.itemAt(x, y))->neighbours(); };
    QCOMPARE(mask(1, 1), 2); // right only
    QCOMPARE(mask(2, 1), 1 | 2); // left and right
    QCOMPARE(mask(4, 1), 1); // left only
    QCOMPARE(mask(13, 1), 4 | 8); // (13,0) above, (13,2) below
    QCOMPARE(mask(1, 3), 8); // (1,4) below, nothing else
}

void TestServerModel::eatenItemIsDeletedOneUpdateLater()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    Map start;
    start[2][2] = Cell::Point;
    start[1][2] = bits(Color::Green) | Cell::Actor;
    scene.updateMap(start);
    QPointer<GameEntity> point = scene.itemAt(2, 2);
    QVERIFY(point);

    Map step;
    step[2][2] = bits(Color::Green) | Cell::Actor | Cell::Eaten;
    scene.updateMap(step);
    QVERIFY(point);
    QVERIFY(!scene.itemAt(2, 2));
    QVERIFY(scene.items().contains(point.data()));
    QCOMPARE(scene.pointsLeft(), 1);
    QCOMPARE(scene.actor(Color::Green)->pos(), QPointF(32, 32));

    Map nothing;
    scene.updateMap(nothing);
    QVERIFY(!point);
    QCOMPARE(scene.pointsLeft(), 0);
    QCOMPARE(scene.items().size(), 1);
}

void TestServerModel::allPointsRemovedFollowsTheLastPoint()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    QSignalSpy spy(&scene, &SceneHolder::allPointsRemoved);
    Map start;
    start[5][5] = Cell::Point;
    start[6][5] = Cell::Point;
    start[4][5] = bits(Color::Red) | Cell::Actor;
    scene.updateMap(start);
    QCOMPARE(scene.pointsLeft(), 2);

    const auto stepOnto = [&](int x) {
        Map step;
        step[x][5] = bits(Color::Red) | Cell::Actor | Cell::Eaten;
        scene.updateMap(step);
    };
    stepOnto(5);
    QCOMPARE(scene.pointsLeft(), 2);
    stepOnto(6);
    QCOMPARE(scene.pointsLeft(), 1);
    QCOMPARE(spy.count(), 0);
    Map nothing;
    scene.updateMap(nothing);
    QCOMPARE(scene.pointsLeft(), 0);
    QCOMPARE(spy.count(), 1);
}

void TestServerModel::sceneWithoutPointsReportsEveryUpdate()
{
    TestScene scene;
    QSignalSpy spy(&scene, &SceneHolder::allPointsRemoved);
    Map nothing;
    scene.updateMap(nothing);
    scene.updateMap(nothing);
    QCOMPARE(spy.count(), 2);
    // A single cell applied on its own never reports.
    Map bonus;
    bonus[3][3] = Cell::BonusPoint;
    scene.updateCell(bonus, 3, 3);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(scene.itemAt(3, 3)->type(), BonusPoint::Type);
}

void TestServerModel::deathOnAnItemRunsAtTheNextUpdate()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    placeActor(scene, Color::Blue, 7, 8);
    RecordingEntity *recorder = plantRecorder(scene, 8, 8);

    Map step;
    step[8][8] = bits(Color::Blue) | Cell::Death | Cell::Actor;
    scene.updateMap(step);
    QVERIFY(recorder->enteredBy.isEmpty());
    QCOMPARE(scene.itemAt(8, 8), recorder);

    Map nothing;
    scene.updateMap(nothing);
    QCOMPARE(recorder->enteredBy, QList<Color>{Color::Blue});
    scene.updateMap(nothing);
    QCOMPARE(recorder->enteredBy, QList<Color>{Color::Blue});

    // An eaten item shows its effect at once and goes one update later.
    Map eat;
    eat[8][8] = bits(Color::Blue) | Cell::Eaten | Cell::Actor;
    scene.updateMap(eat);
    QCOMPARE(recorder->enteredBy, (QList<Color>{Color::Blue, Color::Blue}));
    QPointer<GameEntity> watched = recorder;
    scene.updateMap(nothing);
    QVERIFY(!watched);
}

void TestServerModel::actorsAppearAtTheirCellAndStepAfterwards()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    Map first;
    first[10][3] = bits(Color::Yellow) | Cell::Actor;
    scene.updateMap(first);
    Actor *yellow = scene.actor(Color::Yellow);
    QCOMPARE(yellow->pos(), QPointF(160, 48));
    QVERIFY(!yellow->takeSnapNext());

    // A later word two cells away moves it only one cell.
    Map jump;
    jump[12][3] = bits(Color::Yellow) | Cell::Actor;
    scene.updateMap(jump);
    QCOMPARE(yellow->pos(), QPointF(176, 48));
    QCOMPARE(yellow->direction(), Direction::Right);
}

void TestServerModel::blockMasksAtTheGridEdge()
{
    TestScene scene;
    Map grid;
    // Both corners with both inner neighbours, and the bottom-right corner's
    // cross-edge cells (wrap-around in either direction) also walled.
    for (const QPoint &cell : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(34, 16), QPoint(33, 16), QPoint(34, 15),
                               QPoint(0, 16), QPoint(34, 0)})
        grid[cell.x()][cell.y()] = Cell::Block;
    scene.updateMap(grid);
    const auto mask = [&](int x, int y) { return qgraphicsitem_cast<Block *>(scene.itemAt(x, y))->neighbours(); };
    QCOMPARE(mask(0, 0), 2 | 8);
    QCOMPARE(mask(34, 16), 1 | 4);
    QCOMPARE(mask(0, 16), 0);
    QCOMPARE(mask(34, 0), 0);
    QCOMPARE(mask(1, 0), 1);
    QCOMPARE(mask(34, 15), 8);
}

void TestServerModel::resentBlockKeepsItsJoins()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    Map maze = Map::defaultMaze();
    scene.updateMap(maze);
    QPointer<GameEntity> old = scene.itemAt(2, 1);
    QCOMPARE(qgraphicsitem_cast<Block *>(old.data())->neighbours(), 3);
    const int itemCount = scene.items().size();

    // A block that takes a colour arrives alone, with no neighbour words.
    Map colour;
    colour[2][1] = bits(Color::Green) | Cell::Block;
    scene.updateCell(colour, 2, 1);
    // Recoloured in place: a new item would have the scene sort every item.
    QCOMPARE(scene.itemAt(2, 1), old.data());
    Block *green = qgraphicsitem_cast<Block *>(scene.itemAt(2, 1));
    QCOMPARE(green->color(), Color::Green);
    QCOMPARE(green->neighbours(), 3);
    QCOMPARE(green->pos(), QPointF(32, 16));
    QCOMPARE(scene.items().size(), itemCount);

    // Back to a plain wall, with a new neighbour word below that adds a join.
    Map plain;
    plain[2][1] = Cell::Block;
    plain[2][2] = Cell::Block;
    scene.updateMap(plain);
    Block *wall = qgraphicsitem_cast<Block *>(scene.itemAt(2, 1));
    QCOMPARE(wall->color(), Color::None);
    QCOMPARE(wall->neighbours(), 3 | 8);
}

void TestServerModel::replacedItemDropsItsPendingEffect()
{
    // A death word that also replaces the cell's item must not leave the
    // deferred effect pointing at the deleted item.
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    placeActor(scene, Color::Red, 4, 4);
    QPointer<RecordingEntity> recorder = plantRecorder(scene, 5, 4);
    Map word;
    word[5][4] = bits(Color::Red) | Cell::Actor | Cell::Death | Cell::Point;
    scene.updateMap(word);
    QVERIFY(!recorder);
    QCOMPARE(scene.itemAt(5, 4)->type(), Point::Type);
    Map nothing;
    scene.updateMap(nothing);
    QCOMPARE(scene.itemAt(5, 4)->type(), Point::Type);
}

void TestServerModel::wordsNamingNoActor_data()
{
    QTest::addColumn<quint32>("word");
    QTest::newRow("eaten before the actor exists") << (bits(Color::Blue) | Cell::Eaten);
    QTest::newRow("eaten without colour") << quint32(Cell::Eaten);
    QTest::newRow("death without actor bit") << (bits(Color::Blue) | Cell::Death);
    QTest::newRow("actor without colour") << quint32(Cell::Actor | Cell::Death);
    QTest::newRow("eaten by a colour outside the order") << (bits(Color::Yellow) | Cell::Eaten | Cell::Actor);
    QTest::newRow("high bits only") << 0xFFFFFC00u;
}

void TestServerModel::wordsNamingNoActor()
{
    QFETCH(quint32, word);
    TestScene scene;
    scene.setEatingOrder({Color::Red, Color::Blue, Color::Green, Color::Red});
    RecordingEntity *recorder = plantRecorder(scene, 6, 6);
    Map grid;
    grid[6][6] = word;
    scene.updateMap(grid);
    Map nothing;
    scene.updateMap(nothing);
    // No actor entry was made for the missing colour, and nothing was
    // handed a missing actor.
    QVERIFY(scene.actors.isEmpty());
    if (!(word & Cell::Eaten))
        QVERIFY(recorder->enteredBy.isEmpty());
}

void TestServerModel::emptyEatingOrderCreatesNoActor()
{
    TestScene scene;
    Map grid;
    grid[1][1] = bits(Color::Red) | Cell::Actor;
    grid[2][1] = bits(Color::Blue) | Cell::Block;
    scene.updateMap(grid);
    QVERIFY(scene.actors.isEmpty());
    // The block still stands; with no colour in the order it is a plain wall.
    QCOMPARE(scene.itemAt(2, 1)->type(), Block::Type);
    QCOMPARE(scene.itemAt(2, 1)->color(), Color::None);
}

void TestServerModel::clearMapKeepsActorsAndScores()
{
    GameRandom random(11);
    Map grid = Map::defaultMaze();
    placeActors(grid, 3, playerColors, random);
    fillEmptyCells(grid, Cell::Point);
    TestScene scene;
    scene.setEatingOrder({Color::Red, Color::Blue, Color::Green, Color::Red});
    scene.updateMap(grid);
    Actor *blue = scene.actor(Color::Blue);
    blue->addRoundPoints(30);
    blue->finishRound(false);
    blue->addRoundPoints(20);
    blue->move(Direction::Right);
    const QPointF bluePosition = blue->pos();

    scene.clearMap();
    QCOMPARE(scene.pointsLeft(), 0);
    QCOMPARE(scene.items().size(), 3);
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            QVERIFY(!scene.itemAt(x, y));
    }
    QCOMPARE(scene.actor(Color::Blue), blue);
    QCOMPARE(blue->scene(), &scene);
    QCOMPARE(blue->pos(), bluePosition);
    QCOMPARE(blue->roundPoints(), 20);
    QCOMPARE(blue->gamePoints(), 30);
    QCOMPARE(blue->direction(), Direction::None);

    // The next round's first grid places every actor directly, however far.
    Map next;
    next[30][14] = bits(Color::Blue) | Cell::Actor;
    next[0][0] = Cell::Point;
    scene.updateMap(next);
    QCOMPARE(blue->pos(), QPointF(480, 224));
    QCOMPARE(scene.pointsLeft(), 1);
}

void TestServerModel::plainSceneClearLeavesNothingDangling()
{
    // The client clears the bare scene when its connection ends; the scene
    // must still take a new round afterwards.
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    Map start;
    start[1][1] = bits(Color::Red) | Cell::Actor;
    start[2][1] = Cell::Point;
    start[3][1] = Cell::Block;
    scene.updateMap(start);
    Map eat;
    eat[2][1] = bits(Color::Red) | Cell::Actor | Cell::Eaten;
    scene.updateMap(eat);

    scene.QGraphicsScene::clear();
    QVERIFY(scene.actors.isEmpty());
    QVERIFY(!scene.itemAt(3, 1));
    QCOMPARE(scene.pointsLeft(), 0);

    scene.clearMap();
    Map next;
    next[5][5] = bits(Color::Red) | Cell::Actor;
    next[6][5] = Cell::Point;
    scene.updateMap(next);
    QCOMPARE(scene.actor(Color::Red)->pos(), QPointF(80, 80));
    QCOMPARE(scene.pointsLeft(), 1);
    QCOMPARE(scene.items().size(), 2);
}

namespace {

// Plays rounds on the word level the way the server does and feeds them to
// a scene applied like the server's own (each step's grid, then the cells it
// adds afterwards one by one) and to one applied like a client's (the grid
// as broadcast).
class StreamPlayer
{
public:
    StreamPlayer(TestScene &serverScene, TestScene &clientScene)
        : server(serverScene)
        , client(clientScene)
    {
    }

    void startRound(const QList<Color> &order, unsigned players)
    {
        server.clearMap();
        client.clearMap();
        server.setEatingOrder(order);
        client.setEatingOrder(order);
        Map grid = Map::defaultMaze();
        placeActors(grid, players, playerColors, random);
        fillEmptyCells(grid, Cell::Point);
        server.updateMap(grid);
        client.updateMap(grid);
    }

    void step()
    {
        Map grid;
        // Every actor steps to a random neighbour it may enter.
        QMap<Color, QPoint> targets;
        for (Actor *actor : server.actors) {
            const QPoint cell = SceneHolder::posToCell(qRound(actor->pos().x()), qRound(actor->pos().y()));
            QList<QPoint> options;
            for (Direction direction : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
                const QPoint next = cell + directionVector(direction);
                if (next.x() < 0 || next.y() < 0 || next.x() >= MapWidth || next.y() >= MapHeight)
                    continue;
                GameEntity *item = server.itemAt(next.x(), next.y());
                if (item && !item->isEnterable(actor))
                    continue;
                options << next;
            }
            const QPoint target = options.isEmpty() ? cell : options.at(random.index(options.size()));
            targets.insert(actor->color(), target);
            if (GameEntity *item = server.itemAt(target.x(), target.y())) {
                const EnterResult result = item->enter(actor);
                if (result == EnterResult::Consumed) {
                    grid[target.x()][target.y()] = bits(actor->color()) | Cell::Eaten;
                } else if (result == EnterResult::Killed) {
                    grid[target.x()][target.y()] = bits(actor->color()) | Cell::Death;
                    ++blockDeaths;
                }
            }
        }
        for (auto target = targets.cbegin(); target != targets.cend(); ++target) {
            quint32 &word = grid[target.value().x()][target.value().y()];
            if (word & Cell::Actor) {
                word |= Cell::Death;
                ++meetings;
            }
            word |= bits(target.key()) | Cell::Actor;
        }
        server.updateMap(grid);

        // Cells the server adds after its own update: a bonus point on a
        // free cell, and blocks taking or losing a colour.
        if (random.index(4) == 0) {
            const QPoint cell(random.index(MapWidth), random.index(MapHeight));
            if (!server.itemAt(cell.x(), cell.y()) && !targets.values().contains(cell)) {
                grid[cell.x()][cell.y()] = Cell::BonusPoint;
                server.updateCell(grid, cell.x(), cell.y());
                ++bonusPoints;
            }
        }
        for (int i = coloredBlocks.size() - 1; i >= 0; --i) {
            const QPoint cell = coloredBlocks.at(i);
            if (targets.values().contains(cell))
                continue;
            grid[cell.x()][cell.y()] |= Cell::Block;
            server.updateCell(grid, cell.x(), cell.y());
            coloredBlocks.removeAt(i);
        }
        if (random.index(3) == 0) {
            // Colour a wall beside an actor in another player's colour, so
            // that actors now and then walk into one and die.
            const QList<Color> colors = server.actors.keys();
            const Color walker = colors.at(random.index(colors.size()));
            const Color owner = colors.at((colors.indexOf(walker) + 1) % colors.size());
            const QPoint cell = targets.value(walker) + directionVector(static_cast<Direction>(1 + random.index(4)));
            GameEntity *item = cell.x() >= 0 && cell.y() >= 0 && cell.x() < MapWidth && cell.y() < MapHeight
                ? server.itemAt(cell.x(), cell.y())
                : nullptr;
            if (item && item->type() == Block::Type && item->color() == Color::None && !grid[cell.x()][cell.y()]) {
                grid[cell.x()][cell.y()] |= bits(owner) | Cell::Block;
                server.updateCell(grid, cell.x(), cell.y());
                coloredBlocks.append(cell);
                ++colorings;
            }
        }
        client.updateMap(grid);
    }

    // What the stream held, so the test knows it covered every kind of word.
    int blockDeaths = 0;
    int meetings = 0;
    int bonusPoints = 0;
    int colorings = 0;

private:
    TestScene &server;
    TestScene &client;
    QList<QPoint> coloredBlocks;
    GameRandom random{4};
};

}

void TestServerModel::twoScenesFedOneStreamEndIdentical()
{
    TestScene server;
    TestScene client;
    StreamPlayer player(server, client);
    QSignalSpy serverDone(&server, &SceneHolder::allPointsRemoved);
    QSignalSpy clientDone(&client, &SceneHolder::allPointsRemoved);

    const QList<QList<Color>> orders = {
        {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red},
        {Color::Green, Color::Red, Color::Yellow, Color::Blue, Color::Green},
        {Color::Blue, Color::Yellow, Color::Red, Color::Green, Color::Blue},
    };
    for (const QList<Color> &order : orders) {
        player.startRound(order, 4);
        QCOMPARE(firstDifference(describeScene(client), describeScene(server)), QString());
        for (int i = 0; i < 60; ++i) {
            player.step();
            QCOMPARE(firstDifference(describeScene(client), describeScene(server)), QString());
        }
    }
    QVERIFY(server.pointsLeft() < 351);
    QVERIFY(player.blockDeaths > 0);
    QVERIFY(player.meetings > 0);
    QVERIFY(player.bonusPoints > 0);
    QVERIFY(player.colorings > 0);
    QCOMPARE(clientDone.count(), serverDone.count());
}

QTEST_MAIN(TestServerModel)
#include "tst_servermodel.moc"
