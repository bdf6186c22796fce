// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwidget/blockcues.h"
#include "mainwidget/mazeview.h"
#include "model/actor.h"
#include "model/block.h"
#include "model/gamerandom.h"
#include "model/map.h"
#include "model/point.h"
#include "model/sceneholder.h"
#include "roundguide/figurecues.h"
#include "roundguide/foodchain.h"

#include <QAnimationDriver>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QtTest>

namespace {

const QList<Color> Order = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red};
constexpr int FrameMsec = 16;
constexpr int TickMsec = 250;

// The animations' clock: it moves only when the test moves it.
class SteppedDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return now; }
    void step(int msec)
    {
        now += msec;
        advance();
    }

private:
    qint64 now = 0;
};

// A scene's grid as the server's words would rebuild it.
class ScriptScene : public SceneHolder
{
public:
    GameEntity *itemAt(const QPoint &cell) const { return grid[cell.x()][cell.y()]; }
    const QMap<Color, Actor *> &figures() const { return actors; }
};

// Where the window shows the maze: what has been painted into it so far,
// update after update, not a fresh drawing.
QImage onScreen(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QString referencePath(const QString &name)
{
    return QDir(qEnvironmentVariable("CHOMPO_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/client/mazepaint/%1.png").arg(name));
}

}

class TestMazePaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aScriptedGameLooksAsBefore_data();
    void aScriptedGameLooksAsBefore();

private:
    // Lets the scene and the view do what the event loop does between two
    // frames: the scene notes what changed, the window paints.
    void paintFrames(int msec);
    void compare(const QString &name);

    SteppedDriver driver;
    QWidget *window = nullptr;
};

void TestMazePaint::initTestCase()
{
    driver.install();
}

void TestMazePaint::paintFrames(int msec)
{
    for (int done = 0; done < msec; done += FrameMsec) {
        driver.step(FrameMsec);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void TestMazePaint::compare(const QString &name)
{
    const QImage shown = onScreen(window);
    const QImage reference = QImage(referencePath(name)).convertToFormat(QImage::Format_RGB32);
    const QString actual = QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png"));
    if (shown != reference)
        shown.save(actual);
    QVERIFY2(shown == reference, qPrintable(QStringLiteral("%1 differs from %2").arg(actual, referencePath(name))));
    // Painted afresh in one go, the window looks the same.
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (fresh != reference)
        fresh.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral("-fresh.png")));
    QVERIFY2(fresh == reference, qPrintable(name + QStringLiteral(" fresh")));
}

void TestMazePaint::aScriptedGameLooksAsBefore_data()
{
    QTest::addColumn<QSize>("size");
    // One cell on 16 pixels, on 32 (the sheets twice as large), a little
    // less than 16 (the window the game opens with) and 24 (the large
    // sheets shrunk).
    QTest::newRow("scale 1") << QSize(560, 272);
    QTest::newRow("scale 2") << QSize(1120, 544);
    QTest::newRow("scale 0.93") << QSize(582, 252);
    QTest::newRow("scale 1.5") << QSize(840, 408);
}

// The scene of a game, updated as the widget updates it, painted as the
// figures walk: it shows exactly the pictures the full repaints of each
// frame used to show.
void TestMazePaint::aScriptedGameLooksAsBefore()
{
    QFETCH(QSize, size);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));

    ScriptScene scene;
    scene.setOwnColor(Color::Green);
    scene.setEatingOrder(Order);
    MazeView view(&scene);
    window = &view;
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    GameRandom random(7);
    Map opening = Map::defaultMaze();
    placeActors(opening, 4, playerColors, random);
    fillEmptyCells(opening, Cell::Point);
    scene.updateMap(opening);
    FigureCues cues;
    cues.mark(scene, FoodChain(Order), Color::Green);
    BlockCues blockCues;
    paintFrames(TickMsec);

    // Each figure walks on along a free neighbour cell, eating what lies
    // there; blocks take colours and lose them, bonus points come, block
    // cues flash and fade.
    QMap<Color, QPoint> heading;
    for (int tick = 0; tick < 6; ++tick) {
        Map step;
        QList<QPoint> taken;
        for (Actor *actor : scene.figures()) {
            const QPoint from = SceneHolder::posToCell(qRound(actor->pos().x()), qRound(actor->pos().y()));
            QList<QPoint> ways = {heading.value(actor->color()), {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const QPoint &way : ways) {
                const QPoint to = from + way;
                if (way.isNull() || to.x() < 0 || to.y() < 0 || to.x() >= MapWidth || to.y() >= MapHeight
                    || taken.contains(to))
                    continue;
                const GameEntity *item = scene.itemAt(to);
                if (item && item->type() == Block::Type)
                    continue;
                step[to.x()][to.y()] = colorBits(actor->color()) | Cell::Actor | (item ? Cell::Eaten : 0);
                taken << to;
                heading[actor->color()] = way;
                break;
            }
        }
        QCOMPARE(taken.size(), 4);
        ProtoBuf::MapUpdate cuesUpdate;
        int colored = 0;
        for (int x = 0; x < MapWidth; ++x) {
            for (int y = 0; y < MapHeight; ++y) {
                if (step[x][y] || (x * 7 + y * 3 + tick) % 23)
                    continue;
                const GameEntity *item = scene.itemAt({x, y});
                if (item && item->type() == Block::Type) {
                    const bool plain = item->color() == Color::None;
                    step[x][y] = (plain ? colorBits(playerColors[colored++ % 4]) : 0) | Cell::Block;
                    ProtoBuf::BlockCountdown *cue
                        = plain ? cuesUpdate.add_coming_colors() : cuesUpdate.add_fading_colors();
                    cue->set_cell(static_cast<quint32>((x + 1) * MapHeight + y) % (MapWidth * MapHeight));
                    cue->set_ticks(static_cast<quint32>(tick + 1));
                    cue->set_color(colorBits(playerColors[tick % 4]));
                } else if (item && item->type() == Point::Type) {
                    step[x][y] = Cell::BonusPoint;
                }
            }
        }
        scene.updateMap(step);
        blockCues.show(&scene, cuesUpdate);
        if (tick == 2) {
            // Mid-slide, the walking pictures half way into their cells.
            paintFrames(TickMsec / 2);
            compare(tag + QStringLiteral("-sliding"));
            paintFrames(TickMsec / 2);
        } else {
            paintFrames(TickMsec);
        }
    }
    compare(tag + QStringLiteral("-walked"));
    window = nullptr;
}

QTEST_MAIN(TestMazePaint)
#include "tst_mazepaint.moc"
