// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "model/block.h"
#include "model/gamerandom.h"
#include "model/point.h"
#include "scenefixture.h"
#include "servermode.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QList<Color> FourPlayers = {Color::Red, Color::Blue, Color::Green, Color::Yellow, Color::Red};

// The hue band of each figure's body colour.
bool hasHueOf(Color color, QRgb pixel)
{
    const QColor c = QColor::fromRgb(pixel);
    if (c.hsvSaturation() < 100 || c.value() < 80)
        return false;
    const int hue = c.hsvHue();
    switch (color) {
    case Color::Red:
        return hue < 20 || hue > 340;
    case Color::Yellow:
        return hue >= 40 && hue <= 70;
    case Color::Green:
        return hue >= 90 && hue <= 150;
    case Color::Blue:
        return hue >= 200 && hue <= 250;
    case Color::None:
        break;
    }
    return false;
}

// What one cell must look like: the black background with the given
// picture drawn over it at the cell's corner.
QImage expectedCell(const PixmapItem *picture)
{
    QImage cell(16, 16, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::black);
    if (picture) {
        QPainter painter(&cell);
        const QRect source = picture->sourceRect();
        painter.drawPixmap(0, 0, picture->pixmap(), source.x(), source.y(), source.width(), source.height());
    }
    return cell;
}

const PixmapItem *visibleFrame(const Actor &actor)
{
    const PixmapItem *shown = nullptr;
    for (QGraphicsItem *child : actor.childItems()) {
        if (child->isVisible()) {
            if (shown)
                return nullptr;
            shown = static_cast<const PixmapItem *>(child);
        }
    }
    return shown;
}

}

class TestSceneRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walkingFiguresInTheMaze();
};

void TestSceneRender::initTestCase()
{
    serverMode = false;
}

void TestSceneRender::walkingFiguresInTheMaze()
{
    GameRandom random(42);
    TestScene scene;
    scene.setEatingOrder(FourPlayers);
    scene.setOwnColor(Color::Green);
    Map opening = Map::defaultMaze();
    placeActors(opening, 4, playerColors, random);
    fillEmptyCells(opening, Cell::Point);
    scene.updateMap(opening);

    // Each figure steps into a free neighbour cell and eats what is there.
    Map step;
    QMap<Color, QPoint> cells;
    for (Actor *actor : scene.actors) {
        const QPoint from = SceneHolder::posToCell(actor->pos().x(), actor->pos().y());
        for (Direction direction : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
            const QPoint to = from + directionVector(direction);
            if (to.x() < 0 || to.y() < 0 || to.x() >= MapWidth || to.y() >= MapHeight)
                continue;
            GameEntity *item = scene.itemAt(to.x(), to.y());
            if ((item && item->type() == Block::Type) || cells.values().contains(to))
                continue;
            step[to.x()][to.y()] = bits(actor->color()) | Cell::Actor | (item ? Cell::Eaten : 0);
            cells.insert(actor->color(), to);
            break;
        }
    }
    QCOMPARE(cells.size(), 4);
    // Some walls take a colour and some points turn into bonus points, as
    // the server adds them.
    int colored = 0, bonus = 0;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            if (step[x][y] || (x + 2 * y) % 13)
                continue;
            GameEntity *item = scene.itemAt(x, y);
            if (item && item->type() == Block::Type) {
                step[x][y] = bits(playerColors[colored++ % 4]) | Cell::Block;
            } else if (item && item->type() == Point::Type && bonus < 6) {
                step[x][y] = Cell::BonusPoint;
                ++bonus;
            }
        }
    }
    QVERIFY(colored >= 4);
    QCOMPARE(bonus, 6);
    scene.updateMap(step);
    // The eaten points go with the next update.
    Map nothing;
    scene.updateMap(nothing);

    // Stop time mid-walk: every slide done, each figure on another picture
    // of its walking cycle.
    int seat = 0;
    for (Actor *actor : scene.actors) {
        const QList<QAbstractAnimation *> animations
            = actor->findChildren<QAbstractAnimation *>(QString(), Qt::FindDirectChildrenOnly);
        animations.at(0)->setCurrentTime(220);
        animations.at(static_cast<int>(actor->direction()))->setCurrentTime(100 * seat++ + 50);
        QCOMPARE(actor->pos(), QPointF(SceneHolder::cellToPos(cells[actor->color()].x(), cells[actor->color()].y())));
    }

    QImage image(560, 272, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 560, 272), scene.sceneRect());
    }
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scene.png"));
    QVERIFY(image.save(path));

    // Every cell shows exactly its figure or its item on black.
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const QPoint cell(x, y);
            const Color figure = cells.key(cell, Color::None);
            const PixmapItem *picture = figure != Color::None ? visibleFrame(*scene.actor(figure)) : scene.itemAt(x, y);
            if (figure != Color::None)
                QVERIFY2(picture, "a figure shows exactly one picture");
            const QImage rendered = image.copy(x * 16, y * 16, 16, 16);
            QVERIFY2(rendered == expectedCell(picture),
                     qPrintable(QStringLiteral("cell %1,%2 (see %3)").arg(x).arg(y).arg(path)));
        }
    }

    // And the figures wear their colours.
    for (auto figure = cells.cbegin(); figure != cells.cend(); ++figure) {
        const QImage rendered = image.copy(figure.value().x() * 16, figure.value().y() * 16, 16, 16);
        QMap<Color, int> hues;
        for (int px = 0; px < 16; ++px) {
            for (int py = 0; py < 16; ++py) {
                for (Color color : {Color::Red, Color::Blue, Color::Green, Color::Yellow})
                    hues[color] += hasHueOf(color, rendered.pixel(px, py));
            }
        }
        const QString counts = QStringLiteral("%1: red %2 blue %3 green %4 yellow %5")
                                   .arg(colorToString(figure.key()))
                                   .arg(hues[Color::Red])
                                   .arg(hues[Color::Blue])
                                   .arg(hues[Color::Green])
                                   .arg(hues[Color::Yellow]);
        QVERIFY2(hues[figure.key()] >= 30, qPrintable(counts));
        for (Color color : hues.keys()) {
            if (color != figure.key())
                QVERIFY2(hues[color] < hues[figure.key()] / 4, qPrintable(counts));
        }
    }
}

QTEST_MAIN(TestSceneRender)
#include "tst_scenerender.moc"
