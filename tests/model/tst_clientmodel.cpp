// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "audio/noopaudioplayer.h"
#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/gamerandom.h"
#include "model/point.h"
#include "scenefixture.h"
#include "servermode.h"

#include <QAbstractAnimation>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QRegularExpression>
#include <QSequentialAnimationGroup>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(Color)
Q_DECLARE_METATYPE(Direction)

namespace {

const QList<Color> FourPlayers = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red};

// Frame numbers of the sheet layout: idle, standing per direction, walking
// cycles per direction, death sequence.
int standingFrame(Direction direction)
{
    return static_cast<int>(direction);
}

int walkingFrame(Direction direction, int k)
{
    return 5 + 4 * (static_cast<int>(direction) - 1) + k;
}

constexpr int FirstDeathFrame = 21;

QList<PixmapItem *> framesOf(const Actor &actor)
{
    QList<PixmapItem *> frames;
    for (QGraphicsItem *child : actor.childItems())
        frames << static_cast<PixmapItem *>(child);
    return frames;
}

QSet<int> visibleFrames(const Actor &actor)
{
    QSet<int> visible;
    const QList<PixmapItem *> frames = framesOf(actor);
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i]->isVisible())
            visible << i;
    }
    return visible;
}

// The actor's animations in creation order: the slide, the four walking
// cycles, the death sequence.
QList<QAbstractAnimation *> animationsOf(const Actor &actor)
{
    return actor.findChildren<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly);
}

QAbstractAnimation *slideOf(const Actor &actor)
{
    return animationsOf(actor).at(0);
}

QAbstractAnimation *walkingOf(const Actor &actor, Direction direction)
{
    return animationsOf(actor).at(static_cast<int>(direction));
}

QAbstractAnimation *deathOf(const Actor &actor)
{
    return animationsOf(actor).at(5);
}

bool isDying(const Actor &actor)
{
    return deathOf(actor)->state() == QAbstractAnimation::Running;
}

// Pixels of a pixmap, in one format so that pictures compare exactly.
QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage resourceImage(const QString &path)
{
    return pixels(QPixmap(path));
}

QGraphicsTextItem *shownOverlay(QGraphicsScene &scene)
{
    QGraphicsTextItem *found = nullptr;
    for (QGraphicsItem *item : scene.items()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item)) {
            if (found)
                return nullptr;
            found = text;
        }
    }
    return found;
}

QStringList imageSources(const QString &html)
{
    QStringList sources;
    QRegularExpressionMatchIterator match
        = QRegularExpression(QStringLiteral("<img src=\"([^\"]*)\"")).globalMatch(html);
    while (match.hasNext())
        sources << match.next().captured(1);
    return sources;
}

}

class TestClientModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void blockPictures_data();
    void blockPictures();
    void pointPictures();
    void bonusPointsShowOneOfFourPictures();
    void scenesFedTheSameUpdatesShowTheSameFruit();
    void pixmapItemDrawsItsSourceRectangle();

    void actorFrames();
    void actorAnimations();
    void walkingAndStanding_data();
    void walkingAndStanding();
    void slideAndWalkingCycle();
    void moveToWalksOneCell();
    void deathSequence();
    void resetBackToIdle();
    void localSounds_data();
    void localSounds();

    void sceneSnapsNewAndResetActors();
    void paceSetsTheSlideOfEveryFigure();
    void killTakesEffectOneUpdateLater();
    void colouredBlockKillsOneUpdateLater();
    void overlayMessages_data();
    void overlayMessages();
    void eatingOrderOverlay();
    void eatingOrderOverlayWithMissingActors();
    void overlaySurvivesPlainSceneClear();

private:
    AudioPlayer *defaultPlayer = nullptr;
};

void TestClientModel::initTestCase()
{
    serverMode = false;
    // This suite runs from a folder without the audio plug-in, so every
    // sound reaches the silent default player, which reports each play at once.
    defaultPlayer = AudioManager::instance()->audioPlayer();
    QVERIFY(qobject_cast<NoopAudioPlayer *>(defaultPlayer));
    QVERIFY(!AudioManager::isWorking());
}

void TestClientModel::blockPictures_data()
{
    QTest::addColumn<Color>("color");
    QTest::addColumn<int>("neighbours");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("wall alone") << Color::None << 0 << ":/block0";
    QTest::newRow("wall joined left and down") << Color::None << 9 << ":/block0";
    QTest::newRow("red") << Color::Red << 5 << ":/block1";
    QTest::newRow("blue") << Color::Blue << 2 << ":/block2";
    QTest::newRow("green") << Color::Green << 12 << ":/block3";
    QTest::newRow("yellow joined everywhere") << Color::Yellow << 15 << ":/block4";
}

void TestClientModel::blockPictures()
{
    QFETCH(Color, color);
    QFETCH(int, neighbours);
    QFETCH(QString, sheet);
    Block block(color, neighbours);
    QCOMPARE(block.pixmap().size(), QSize(320, 16));
    QCOMPARE(pixels(block.pixmap()), resourceImage(sheet));
    QCOMPARE(block.sourceRect(), QRect(neighbours * 20, 0, 16, 16));
    QCOMPARE(block.boundingRect(), QRectF(0, 0, 16, 16));
    // One sheet per colour, shared by every block of it.
    Block other(color, 0);
    QCOMPARE(other.pixmap().cacheKey(), block.pixmap().cacheKey());
    other.setNeighbours(3);
    QCOMPARE(other.neighbours(), 3);
    QCOMPARE(other.sourceRect(), QRect(60, 0, 16, 16));
}

void TestClientModel::pointPictures()
{
    Point point;
    Point other;
    QCOMPARE(point.sourceRect(), QRect(0, 0, 16, 16));
    QCOMPARE(pixels(point.pixmap()), resourceImage(":/points"));
    QCOMPARE(other.pixmap().cacheKey(), point.pixmap().cacheKey());
}

void TestClientModel::bonusPointsShowOneOfFourPictures()
{
    const QList<QRect> pictures
        = {QRect(2, 2, 16, 16), QRect(22, 2, 16, 16), QRect(42, 2, 16, 16), QRect(62, 2, 16, 16)};
    QVector<int> seen(pictures.size(), 0);
    for (unsigned x = 0; x < MapWidth; ++x) {
        for (unsigned y = 0; y < MapHeight; ++y) {
            BonusPoint bonus(BonusPoint::pictureFor(x, y, FourPlayers));
            QCOMPARE(bonus.pixmap().size(), QSize(80, 20));
            const int picture = pictures.indexOf(bonus.sourceRect());
            QCOMPARE(picture, bonus.picture());
            ++seen[picture];
        }
    }
    // Each picture shows about as often as the others.
    for (int count : seen)
        QVERIFY2(count > MapWidth * MapHeight / 8, qPrintable(QString::number(count)));
}

void TestClientModel::scenesFedTheSameUpdatesShowTheSameFruit()
{
    GameRandom random(7);
    Map opening = Map::defaultMaze();
    placeActors(opening, 4, playerColors, random);
    fillEmptyCells(opening, Cell::Point);
    // Bonus points come on cells of points, a few per update, as the server adds them.
    QList<Map> updates;
    QList<QPoint> bonusCells;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (!(opening[x][y] & Cell::Point) || (3 * x + y) % 11)
                continue;
            if (bonusCells.size() % 3 == 0)
                updates.append(Map());
            updates.last()[x][y] = Cell::BonusPoint;
            bonusCells.append(QPoint(x, y));
        }
    }
    QVERIFY(bonusCells.size() >= 12);

    const QList<QList<Color>> rounds
        = {FourPlayers, {Color::Green, Color::Red, Color::Yellow, Color::Blue, Color::Green}};
    QSet<int> shown;
    for (const QList<Color> &order : rounds) {
        TestScene first;
        TestScene second;
        for (TestScene *scene : {&first, &second}) {
            scene->setEatingOrder(order);
            scene->updateMap(opening);
            for (const Map &update : updates)
                scene->updateMap(update);
        }
        // A client that joins late builds its scene from a snapshot.
        TestScene joined;
        joined.setEatingOrder(order);
        joined.updateMap(first.snapshot());
        for (const QPoint &cell : bonusCells) {
            const QString where = QStringLiteral("%1,%2").arg(cell.x()).arg(cell.y());
            auto *bonus = qgraphicsitem_cast<BonusPoint *>(first.itemAt(cell.x(), cell.y()));
            QVERIFY2(bonus, qPrintable(where));
            for (TestScene *other : {&second, &joined}) {
                auto *same = qgraphicsitem_cast<BonusPoint *>(other->itemAt(cell.x(), cell.y()));
                QVERIFY2(same, qPrintable(where));
                QVERIFY2(same->sourceRect() == bonus->sourceRect(), qPrintable(where));
            }
            shown.insert(bonus->picture());
        }
    }
    QCOMPARE(shown.size(), 4);
}

void TestClientModel::pixmapItemDrawsItsSourceRectangle()
{
    // A sheet whose every pixel is distinct tells exactly which part is drawn.
    QImage sheet(40, 30, QImage::Format_ARGB32);
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 30; ++y)
            sheet.setPixel(x, y, qRgba(x * 6, y * 8, 200, 255));
    }
    PixmapItem item(QPixmap::fromImage(sheet), static_cast<QGraphicsItem *>(nullptr));
    QCOMPARE(item.boundingRect(), QRectF(0, 0, 40, 30));
    item.setSourceRect(20, 10, 16, 8);
    QCOMPARE(item.boundingRect(), QRectF(0, 0, 16, 8));
    QCOMPARE(item.shape().boundingRect(), QRectF(0, 0, 16, 8));

    QImage canvas(40, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        item.paint(&painter, nullptr, nullptr);
    }
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 30; ++y) {
            const QRgb expected = x < 16 && y < 8 ? sheet.pixel(20 + x, 10 + y) : qRgba(0, 0, 0, 0);
            QCOMPARE(canvas.pixel(x, y), expected);
        }
    }

    // A new pixmap resizes the item to it; the corner stays.
    item.setPixmap(QPixmap(10, 12));
    QCOMPARE(item.sourceRect(), QRect(20, 10, 10, 12));

    QGraphicsScene scene;
    PixmapItem *named = new PixmapItem(QStringLiteral("points"), &scene);
    QCOMPARE(named->scene(), &scene);
    QCOMPARE(named->sourceRect(), QRect(0, 0, 16, 16));
    PixmapItem child(QStringLiteral("block2"), named);
    QCOMPARE(child.parentItem(), named);
    QCOMPARE(child.boundingRect(), QRectF(0, 0, 320, 16));
}

void TestClientModel::actorFrames()
{
    Actor actor(Color::Blue, false);
    const QList<PixmapItem *> frames = framesOf(actor);
    QCOMPARE(frames.size(), 32);

    QList<QPoint> corners = {{2, 2}, {22, 2}, {42, 2}, {62, 2}, {82, 2}};
    for (int row = 1; row <= 4; ++row) {
        for (int k = 0; k < 4; ++k)
            corners << QPoint(2 + 20 * k, 2 + 20 * row);
    }
    for (int k = 0; k < 11; ++k)
        corners << QPoint(2 + 20 * k, 102);
    const QImage sheet = resourceImage(":/actor2");
    QCOMPARE(sheet.size(), QSize(220, 120));
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames[i]->sourceRect(), QRect(corners[i], QSize(16, 16)));
        QCOMPARE(pixels(frames[i]->pixmap()), sheet);
        QCOMPARE(frames[i]->pos(), QPointF(0, 0));
    }
    QCOMPARE(visibleFrames(actor), QSet<int>{0});

    QVERIFY(actor.pixmap().isNull());
    QCOMPARE(actor.boundingRect(), QRectF(0, 0, 16, 16));
    QCOMPARE(actor.zValue(), 20.0);
    QCOMPARE(actor.direction(), Direction::None);
    QCOMPARE(actor.icon().sourceRect(), QRect(2, 2, 16, 16));
    QCOMPARE(actor.icon().pixmap().size(), QSize(220, 120));
    QVERIFY(!actor.icon().scene() && !actor.icon().parentItem());
    QCOMPARE(actor.iconPath(), QStringLiteral(":/actor2icon"));
    QVERIFY(!QImage(actor.iconPath()).isNull());
    QVERIFY(actor.findChildren<GaplessAudioPlayer *>().isEmpty());

    Actor local(Color::Yellow, true);
    QCOMPARE(local.zValue(), 80.0);
    QCOMPARE(local.findChildren<GaplessAudioPlayer *>().size(), 1);
    QCOMPARE(local.iconPath(), QStringLiteral(":/actor4icon"));
}

void TestClientModel::actorAnimations()
{
    Actor actor(Color::Red, false);
    const QList<QAbstractAnimation *> animations = animationsOf(actor);
    QCOMPARE(animations.size(), 6);

    auto *slide = qobject_cast<QParallelAnimationGroup *>(animations[0]);
    QVERIFY(slide);
    QCOMPARE(slide->duration(), Actor::MoveDuration);
    QCOMPARE(slide->duration(), 220);
    QCOMPARE(slide->animationCount(), 16);
    for (int i = 0; i < slide->animationCount(); ++i) {
        auto *frameSlide = qobject_cast<QPropertyAnimation *>(slide->animationAt(i));
        QCOMPARE(frameSlide->propertyName(), QByteArray("pos"));
        QCOMPARE(frameSlide->targetObject(), framesOf(actor).at(5 + i));
    }
    for (int d = 1; d <= 4; ++d) {
        auto *walking = qobject_cast<QSequentialAnimationGroup *>(animations[d]);
        QVERIFY(walking);
        QCOMPARE(walking->loopCount(), -1);
        QCOMPARE(walking->duration(), 4 * 100);
    }
    auto *death = qobject_cast<QSequentialAnimationGroup *>(animations[5]);
    QVERIFY(death);
    QCOMPARE(death->loopCount(), 1);
    QCOMPARE(death->duration(), 1430);
    for (QAbstractAnimation *animation : animations)
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
}

void TestClientModel::walkingAndStanding_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("left") << Direction::Left << QPoint(-16, 0);
    QTest::newRow("right") << Direction::Right << QPoint(16, 0);
    QTest::newRow("up") << Direction::Up << QPoint(0, -16);
    QTest::newRow("down") << Direction::Down << QPoint(0, 16);
}

void TestClientModel::walkingAndStanding()
{
    QFETCH(Direction, direction);
    QFETCH(QPoint, step);
    Actor actor(Color::Green, false);
    actor.setPos(160, 128);

    actor.move(direction);
    // The item jumps; its visible picture starts one cell back and slides in.
    QCOMPARE(actor.pos(), QPointF(160, 128) + step);
    QCOMPARE(actor.direction(), direction);
    QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(direction, 0)});
    QVERIFY(actor.isMoving());
    QCOMPARE(walkingOf(actor, direction)->state(), QAbstractAnimation::Running);
    QCOMPARE(framesOf(actor).at(walkingFrame(direction, 0))->pos(), QPointF(-step));

    // Stopping shows the standing picture of the last direction, still.
    actor.move(Direction::None);
    QCOMPARE(actor.pos(), QPointF(160, 128) + step);
    QCOMPARE(visibleFrames(actor), QSet<int>{standingFrame(direction)});
    QCOMPARE(walkingOf(actor, direction)->state(), QAbstractAnimation::Stopped);
    QCOMPARE(actor.direction(), Direction::None);

    // Standing again changes nothing and starts no slide.
    slideOf(actor)->stop();
    actor.move(Direction::None);
    QCOMPARE(visibleFrames(actor), QSet<int>{standingFrame(direction)});
    QVERIFY(!actor.isMoving());
}

void TestClientModel::slideAndWalkingCycle()
{
    Actor actor(Color::Red, false);
    actor.setPos(64, 64);
    actor.move(Direction::Right);
    PixmapItem *first = framesOf(actor).at(walkingFrame(Direction::Right, 0));

    slideOf(actor)->setCurrentTime(110);
    QCOMPARE(first->pos(), QPointF(-8, 0));
    slideOf(actor)->setCurrentTime(220);
    QCOMPARE(first->pos(), QPointF(0, 0));
    QVERIFY(!actor.isMoving());

    // Four pictures for 100 ms each, round and round.
    QAbstractAnimation *walking = walkingOf(actor, Direction::Right);
    for (int t : {150, 250, 399, 450, 1230}) {
        walking->setCurrentTime(t);
        QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(Direction::Right, (t % 400) / 100)});
    }

    // Going on in the same direction slides again and keeps the cycle running.
    actor.move(Direction::Right);
    QCOMPARE(actor.pos(), QPointF(96, 64));
    QVERIFY(actor.isMoving());
    QCOMPARE(walking->state(), QAbstractAnimation::Running);
    QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(Direction::Right, 0)});

    // Turning hides the old cycle and starts the new one.
    actor.move(Direction::Up);
    QCOMPARE(walking->state(), QAbstractAnimation::Stopped);
    QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(Direction::Up, 0)});
    QCOMPARE(framesOf(actor).at(walkingFrame(Direction::Up, 0))->pos(), QPointF(0, 16));
}

void TestClientModel::moveToWalksOneCell()
{
    Actor actor(Color::Blue, false);
    actor.setPos(32, 32);
    actor.moveTo(80, 64);
    QCOMPARE(actor.pos(), QPointF(48, 32));
    QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(Direction::Right, 0)});
    // The same position again: the standing picture, no slide.
    slideOf(actor)->stop();
    actor.moveTo(48, 32);
    QCOMPARE(actor.pos(), QPointF(48, 32));
    QCOMPARE(visibleFrames(actor), QSet<int>{standingFrame(Direction::Right)});
    QVERIFY(!actor.isMoving());
}

void TestClientModel::deathSequence()
{
    Actor actor(Color::Green, false);
    actor.setPos(32, 32);
    actor.move(Direction::Up);
    actor.takeSnapNext();

    actor.die();
    QCOMPARE(actor.zValue(), 400.0);
    QVERIFY(isDying(actor));
    QVERIFY(!actor.isMoving());
    QCOMPARE(actor.direction(), Direction::None);
    QCOMPARE(visibleFrames(actor), QSet<int>{FirstDeathFrame});
    for (int k = 0; k < 11; ++k) {
        deathOf(actor)->setCurrentTime(k * 130 + 65);
        QCOMPARE(visibleFrames(actor), QSet<int>{FirstDeathFrame + k});
    }
    deathOf(actor)->setCurrentTime(1430);
    QVERIFY(!isDying(actor));
    QVERIFY(visibleFrames(actor).isEmpty());
    QCOMPARE(actor.zValue(), 400.0);
    // die went through reset: the next scene update places it directly.
    QVERIFY(actor.takeSnapNext());

    // Invisible until its next animated step.
    actor.setPos(64, 64);
    actor.moveTo(64, 64);
    QVERIFY(visibleFrames(actor).isEmpty());
    actor.moveTo(48, 64);
    QCOMPARE(visibleFrames(actor), QSet<int>{walkingFrame(Direction::Left, 0)});
}

void TestClientModel::resetBackToIdle()
{
    Actor actor(Color::Yellow, false);
    actor.move(Direction::Down);
    actor.die();
    deathOf(actor)->setCurrentTime(300);
    actor.takeSnapNext();

    actor.reset();
    QCOMPARE(actor.zValue(), 80.0);
    QCOMPARE(actor.direction(), Direction::None);
    QCOMPARE(visibleFrames(actor), QSet<int>{0});
    for (QAbstractAnimation *animation : animationsOf(actor))
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QVERIFY(actor.takeSnapNext());
}

void TestClientModel::localSounds_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("localActor");
    QTest::addColumn<int>("plays");
    // Sounds belong to the local player's actor; no other makes one.
    QTest::newRow("local dies") << "die" << true << 1;
    QTest::newRow("other dies") << "die" << false << 0;
    QTest::newRow("local dies on a block") << "block" << true << 1;
    QTest::newRow("other dies on a block") << "block" << false << 0;
    QTest::newRow("local eats a bonus") << "bonus" << true << 1;
    QTest::newRow("other eats a bonus") << "bonus" << false << 0;
    QTest::newRow("local eats another") << "kill" << true << 1;
    QTest::newRow("other eats local") << "killed" << true << 1;
    QTest::newRow("two others meet") << "kill" << false << 0;
}

void TestClientModel::localSounds()
{
    QFETCH(QString, event);
    QFETCH(bool, localActor);
    QFETCH(int, plays);
    Actor actor(Color::Red, localActor);
    Actor other(Color::Blue, false);
    QSignalSpy played(defaultPlayer, &AudioPlayer::finished);
    if (event == QLatin1String("die")) {
        actor.die();
    } else if (event == QLatin1String("block")) {
        Block block(Color::Green, 0);
        block.onEntered(&actor);
        QVERIFY(isDying(actor));
    } else if (event == QLatin1String("bonus")) {
        BonusPoint bonus;
        bonus.onEntered(&actor);
    } else if (event == QLatin1String("kill")) {
        other.onEntered(&actor);
        QVERIFY(isDying(other));
        QVERIFY(!isDying(actor));
    } else {
        actor.onEntered(&other);
        QVERIFY(isDying(actor));
    }
    QCOMPARE(played.count(), plays);
}

void TestClientModel::paceSetsTheSlideOfEveryFigure()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    Map first;
    first[3][3] = bits(Color::Red) | Cell::Actor;
    scene.updateMap(first);
    // Faster for the figures there already and for those still to come.
    scene.setPace(2);
    Map more;
    more[4][3] = bits(Color::Red) | Cell::Actor;
    more[20][3] = bits(Color::Blue) | Cell::Actor;
    scene.updateMap(more);
    for (Color color : {Color::Red, Color::Blue}) {
        Actor *actor = scene.actor(color);
        QCOMPARE(slideOf(*actor)->duration(), Actor::MoveDuration / 2);
        actor->move(Direction::Right);
        slideOf(*actor)->setCurrentTime(Actor::MoveDuration / 2);
        QVERIFY(!actor->isMoving());
    }
    scene.setPace(0.5);
    QCOMPARE(slideOf(*scene.actor(Color::Red))->duration(), 2 * Actor::MoveDuration);
    // A pace of nothing would never arrive.
    scene.setPace(0);
    QCOMPARE(slideOf(*scene.actor(Color::Blue))->duration(), 2 * Actor::MoveDuration);
}

void TestClientModel::sceneSnapsNewAndResetActors()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    scene.setOwnColor(Color::Blue);
    Map first;
    first[3][3] = bits(Color::Red) | Cell::Actor;
    first[20][3] = bits(Color::Blue) | Cell::Actor;
    scene.updateMap(first);
    Actor *red = scene.actor(Color::Red);
    QCOMPARE(red->pos(), QPointF(48, 48));
    QVERIFY(!red->isMoving());
    QVERIFY(!red->isLocal());
    QVERIFY(scene.actor(Color::Blue)->isLocal());

    Map step;
    step[4][3] = bits(Color::Red) | Cell::Actor;
    scene.updateMap(step);
    QCOMPARE(red->pos(), QPointF(64, 48));
    QVERIFY(red->isMoving());

    scene.clearMap();
    QVERIFY(!red->isMoving());
    QCOMPARE(visibleFrames(*red), QSet<int>{0});
    Map next;
    next[30][10] = bits(Color::Red) | Cell::Actor;
    scene.updateMap(next);
    QCOMPARE(red->pos(), QPointF(480, 160));
    QVERIFY(!red->isMoving());
}

void TestClientModel::killTakesEffectOneUpdateLater()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    scene.setOwnColor(Color::Red);
    Map start;
    start[5][5] = bits(Color::Red) | Cell::Actor;
    start[6][5] = bits(Color::Blue) | Cell::Actor;
    start[9][9] = bits(Color::Green) | Cell::Actor;
    scene.updateMap(start);
    Actor *red = scene.actor(Color::Red);
    Actor *blue = scene.actor(Color::Blue);

    QSignalSpy played(defaultPlayer, &AudioPlayer::finished);
    Map meet;
    meet[6][5] = bits(Color::Red) | bits(Color::Blue) | Cell::Actor | Cell::Death;
    scene.updateMap(meet);
    QCOMPARE(red->pos(), QPointF(96, 80));
    QVERIFY(!isDying(*blue));
    QCOMPARE(played.count(), 0);

    Map nothing;
    scene.updateMap(nothing);
    QVERIFY(isDying(*blue));
    QCOMPARE(blue->zValue(), 200.0);
    QVERIFY(!isDying(*red));
    QVERIFY(!isDying(*scene.actor(Color::Green)));
    // The local eater hears the kill; the victim is not local.
    QCOMPARE(played.count(), 1);
}

void TestClientModel::colouredBlockKillsOneUpdateLater()
{
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    scene.setOwnColor(Color::Yellow);
    Map start;
    start[10][10] = bits(Color::Yellow) | Cell::Actor;
    start[11][10] = bits(Color::Green) | Cell::Block;
    start[12][10] = bits(Color::Green) | Cell::Actor;
    scene.updateMap(start);
    Actor *yellow = scene.actor(Color::Yellow);
    Actor *green = scene.actor(Color::Green);
    GameEntity *block = scene.itemAt(11, 10);
    QCOMPARE(block->color(), Color::Green);

    QSignalSpy played(defaultPlayer, &AudioPlayer::finished);
    Map enter;
    enter[11][10] = bits(Color::Yellow) | Cell::Death | Cell::Actor;
    scene.updateMap(enter);
    QCOMPARE(yellow->pos(), QPointF(176, 160));
    QVERIFY(!isDying(*yellow));

    Map nothing;
    scene.updateMap(nothing);
    QVERIFY(isDying(*yellow));
    QCOMPARE(yellow->zValue(), 800.0);
    QVERIFY(!isDying(*green));
    QCOMPARE(scene.itemAt(11, 10), block);
    QCOMPARE(played.count(), 1);
}

void TestClientModel::overlayMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("waiting") << "waiting"
                             << "Waiting for other Players...";
    QTest::newRow("won") << "won"
                         << "You won!";
    QTest::newRow("lost") << "lost"
                          << "You lost!";
}

void TestClientModel::overlayMessages()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    TestScene scene;
    // Another message first: each show replaces what was shown.
    scene.showGameOver(message != QLatin1String("won"));
    if (message == QLatin1String("waiting"))
        scene.showWaitingForPlayers();
    else
        scene.showGameOver(message == QLatin1String("won"));

    QGraphicsTextItem *overlay = shownOverlay(scene);
    QVERIFY(overlay);
    QCOMPARE(overlay->toPlainText().trimmed(), text);
    QCOMPARE(overlay->textWidth(), 150.0);
    QCOMPARE(overlay->opacity(), 0.9);
    QCOMPARE(overlay->zValue(), 100.0);
    QCOMPARE(overlay->defaultTextColor(), QColor(Qt::black));
    const qreal lineHeight = QFontMetricsF(overlay->font()).height();
    QCOMPARE(overlay->pos(), QPointF(205, (272 - 3 * lineHeight) * 0.5));
    QVERIFY(overlay->toHtml().contains(QStringLiteral("background-color:#808080")));

    scene.hideOverlay();
    QVERIFY(!shownOverlay(scene));
    QVERIFY(scene.items().isEmpty());
}

void TestClientModel::eatingOrderOverlay()
{
    TestScene scene;
    scene.setEatingOrder({Color::Green, Color::Red, Color::Yellow, Color::Blue, Color::Green});
    scene.setOwnColor(Color::Yellow);
    Map start;
    for (int seat = 0; seat < 4; ++seat)
        start[2 + 5 * seat][1] = bits(playerColors[seat]) | Cell::Actor;
    scene.updateMap(start);
    scene.showEatingOrder();

    QGraphicsTextItem *overlay = shownOverlay(scene);
    QVERIFY(overlay);
    // Own icon first, then each eater with its prey, eaters by colour value.
    QCOMPARE(imageSources(overlay->toHtml()),
             (QStringList{":/actor4icon", ":/actor1icon", ":/actor4icon", ":/actor2icon", ":/actor3icon",
                          ":/actor3icon", ":/actor1icon", ":/actor4icon", ":/actor2icon"}));
    QCOMPARE(overlay->toPlainText().count(QStringLiteral("can eat")), 4);
    QVERIFY(overlay->toPlainText().contains(QStringLiteral("Your Chompo:")));
    const qreal lineHeight = QFontMetricsF(overlay->font()).height();
    QCOMPARE(overlay->pos(), QPointF(205, (272 - 7 * lineHeight) * 0.5));
}

void TestClientModel::eatingOrderOverlayWithMissingActors()
{
    // An order from the wire that lacks its repeat and names colours that
    // have no actor; the own actor does not exist yet either.
    TestScene scene;
    scene.setEatingOrder({Color::Red, Color::Blue, Color::Green, static_cast<Color>(6)});
    scene.setOwnColor(Color::Yellow);
    Map start;
    start[1][1] = bits(Color::Red) | Cell::Actor;
    start[5][1] = bits(Color::Blue) | Cell::Actor;
    scene.updateMap(start);
    QCOMPARE(scene.actors.keys(), (QList<Color>{Color::Red, Color::Blue}));
    scene.showEatingOrder();

    QGraphicsTextItem *overlay = shownOverlay(scene);
    QVERIFY(overlay);
    QCOMPARE(imageSources(overlay->toHtml()), (QStringList{":/actor1icon", ":/actor2icon"}));
    QCOMPARE(overlay->toPlainText().count(QStringLiteral("can eat")), 1);
    const qreal lineHeight = QFontMetricsF(overlay->font()).height();
    QCOMPARE(overlay->pos(), QPointF(205, (272 - 4 * lineHeight) * 0.5));
    QCOMPARE(scene.actors.size(), 2);
}

void TestClientModel::overlaySurvivesPlainSceneClear()
{
    TestScene scene;
    scene.showWaitingForPlayers();
    // The client clears the bare scene when a connection ends, overlay and all.
    scene.QGraphicsScene::clear();
    scene.showGameOver(false);
    QGraphicsTextItem *overlay = shownOverlay(scene);
    QVERIFY(overlay);
    QCOMPARE(overlay->toPlainText().trimmed(), QStringLiteral("You lost!"));

    // clearMap takes the overlay out first, so it lives on for the next message.
    QPointer<QGraphicsTextItem> kept = overlay;
    scene.clearMap();
    QVERIFY(kept);
    QVERIFY(!shownOverlay(scene));
    scene.showWaitingForPlayers();
    QCOMPARE(shownOverlay(scene), kept.data());
}

QTEST_MAIN(TestClientModel)
#include "tst_clientmodel.moc"
