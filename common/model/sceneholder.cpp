// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/sceneholder.h"

#include "model/actor.h"
#include "model/block.h"
#include "model/bonuspoint.h"
#include "model/point.h"
#include "servermode.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsTextItem>

namespace {

constexpr qreal OverlayTextWidth = 150.0;
constexpr qreal OverlayOpacity = 0.9;
constexpr qreal OverlayZValue = 100;

const QString OverlayStart = QStringLiteral("<div style=\"background-color: gray;\" align=\"center\"><br />");
const QString OverlayEnd = QStringLiteral("</div>");

}

SceneHolder::SceneHolder(QObject *parent)
    : QGraphicsScene(parent)
    , grid(MapWidth, QVector<GameEntity *>(MapHeight, nullptr))
    , sparePoints(MapWidth, QVector<GameEntity *>(MapHeight, nullptr))
    , slideDuration(Actor::MoveDuration)
{
    setSceneRect(0, 0, MapWidth * CellSize, MapHeight * CellSize);
    // The server draws nothing and finds its items through the grid: an
    // index of where they are would only be kept up to date for nobody.
    if (serverMode)
        setItemIndexMethod(QGraphicsScene::NoIndex);
    setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
    overlay = new QGraphicsTextItem;
    overlay->setParent(this);
}

SceneHolder::~SceneHolder()
{
    // Delete the items while this object is whole: every destroyed point
    // still counts itself off.
    clear();
}

void SceneHolder::updateMap(const Map &map)
{
    processPendingEffects();
    // Most words of a tick are 0: they are passed over a run at a time, in
    // the grid's column order.
    const quint32 *const words = map.cells().constData();
    constexpr int CellCount = MapWidth * MapHeight;
    constexpr int Run = 16;
    for (int start = 0; start < CellCount; start += Run) {
        if (start + Run <= CellCount) {
            quint32 any = 0;
            for (int offset = 0; offset < Run; ++offset)
                any |= words[start + offset];
            if (any == 0)
                continue;
        }
        for (int index = start; index < qMin(start + Run, CellCount); ++index) {
            if (words[index] != 0)
                updateCell(map, static_cast<unsigned>(index / MapHeight), static_cast<unsigned>(index % MapHeight));
        }
    }
    if (points == 0)
        emit allPointsRemoved();
}

void SceneHolder::updateCell(const Map &map, unsigned x, unsigned y)
{
    const quint32 word = map[x][y];
    if (word == 0)
        return;
    const CellColors colors = cellColors(word);
    const Color cellColor = colors.first();

    if (word & Cell::Eaten) {
        if (GameEntity *eaten = grid[x][y]) {
            grid[x][y] = nullptr;
            itemsToDelete.append(eaten);
            if (Actor *eater = actors.value(cellColor))
                eaten->onEntered(eater);
        }
    }

    GameEntity *created = nullptr;
    Block *existingBlock = qgraphicsitem_cast<Block *>(grid[x][y]);
    if ((word & Cell::Block) && !(word & Cell::Actor) && existingBlock) {
        // A block that changes colour stays the same item: every item added
        // has the scene sort all its items again.
        existingBlock->recolor(cellColor, blockNeighbours(map, x, y));
    } else if (word & Cell::Block) {
        created = new Block(cellColor, blockNeighbours(map, x, y));
    } else if (word & Cell::BonusPoint) {
        created = new BonusPoint(BonusPoint::pictureFor(x, y, eatingCycle));
    } else if (word & Cell::Point) {
        created = sparePoints[x][y];
        sparePoints[x][y] = nullptr;
        if (!created)
            created = new Point;
        ++points;
    }

    if (word & Cell::Actor) {
        const QPoint position = cellToPos(x, y);
        for (Color color : colors) {
            // Only a player colour has an actor.
            if (color == Color::None)
                continue;
            Actor *actor = actors.value(color);
            if (actor) {
                if (word & Cell::Death) {
                    for (Color other : colors) {
                        Actor *eater = actors.value(other);
                        if (other != color && eater && eater->canEat(actor, eatingCycle)) {
                            pendingEffects[other] = actor;
                            break;
                        }
                    }
                }
                if (actor->takeSnapNext())
                    actor->setPos(position);
                else
                    actor->moveTo(position.x(), position.y());
                if (!(word & Cell::Eaten))
                    actor->stopEatingSound();
            } else {
                actor = new Actor(color, color == localColor);
                actor->setSlideDuration(slideDuration);
                actors.insert(color, actor);
                forgetWhenDeleted(actor);
                addItem(actor);
                actor->setPos(position);
                actor->takeSnapNext();
            }
            if ((word & Cell::Death) && grid[x][y])
                pendingEffects[color] = grid[x][y];
        }
    }

    if (created) {
        // An item leaves the scene as it is deleted: removing it first would
        // only tell it of a scene change it has no use for.
        delete grid[x][y];
        // A spare point stands in the scene, where it stood before.
        if (!created->scene()) {
            addItem(created);
            created->setPos(cellToPos(x, y));
            forgetWhenDeleted(created, x, y);
        }
        grid[x][y] = created;
    }
}

void SceneHolder::processPendingEffects()
{
    const QList<GameEntity *> eaten = itemsToDelete;
    itemsToDelete.clear();
    for (GameEntity *item : eaten) {
        if (!keepAsSpare(item))
            delete item;
    }

    const QMap<Color, QPointer<GameEntity>> effects = pendingEffects;
    pendingEffects.clear();
    for (auto effect = effects.cbegin(); effect != effects.cend(); ++effect) {
        Actor *actor = actors.value(effect.key());
        if (effect.value() && actor)
            effect.value()->onEntered(actor);
    }
}

void SceneHolder::clearMap()
{
    processPendingEffects();
    hideOverlay();
    for (Actor *actor : qAsConst(actors)) {
        actor->reset();
        removeItem(actor);
    }
    clear();
    points = 0;
    for (QVector<GameEntity *> &column : grid)
        column.fill(nullptr);
    for (Actor *actor : qAsConst(actors))
        addItem(actor);
}

void SceneHolder::renewMap(const Map &maze)
{
    processPendingEffects();
    hideOverlay();
    for (Actor *actor : qAsConst(actors))
        actor->reset();
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            GameEntity *item = grid[x][y];
            if (!item || fitsWord(item, maze[x][y]))
                continue;
            grid[x][y] = nullptr;
            delete item;
        }
    }
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const quint32 word = maze[x][y];
            Block *block = qgraphicsitem_cast<Block *>(grid[x][y]);
            if (block) {
                // Its neighbours as a new block would find them: from the
                // maze alone.
                block->recolor(cellColors(word).first(), gridNeighbours(maze, x, y));
            } else if (!grid[x][y] && word != 0) {
                updateCell(maze, x, y);
            }
        }
    }
    if (points == 0)
        emit allPointsRemoved();
}

bool SceneHolder::keepAsSpare(GameEntity *item)
{
    if (!reusesEatenPoints || item->type() != Point::Type)
        return false;
    const QPoint cell = posToCell(qRound(item->x()), qRound(item->y()));
    GameEntity *&spare = sparePoints[cell.x()][cell.y()];
    if (spare)
        return false;
    spare = item;
    --points;
    // As for a deleted item, no effect of it is left to happen.
    for (auto effect = pendingEffects.begin(); effect != pendingEffects.end();) {
        if (effect.value() == item)
            effect = pendingEffects.erase(effect);
        else
            ++effect;
    }
    return true;
}

bool SceneHolder::fitsWord(const GameEntity *item, quint32 word)
{
    if (word & (Cell::Actor | Cell::Eaten | Cell::Death))
        return false;
    if (word & Cell::Block)
        return item->type() == Block::Type;
    if (word & Cell::BonusPoint)
        return false;
    return (word & Cell::Point) && item->type() == Point::Type;
}

Map SceneHolder::snapshot() const
{
    Map map;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const GameEntity *item = grid[x][y];
            if (!item)
                continue;
            // Only the three kinds of cell item exist; the type says which.
            map[x][y] = static_cast<quint32>(item->type() - QGraphicsItem::UserType) | colorBits(item->color());
        }
    }
    for (const Actor *actor : actors) {
        const QPoint position = actor->pos().toPoint();
        const QPoint cell = posToCell(position.x(), position.y());
        map[cell.x()][cell.y()] |= Cell::Actor | colorBits(actor->color());
    }
    return map;
}

void SceneHolder::setEatingOrder(const QList<Color> &order)
{
    eatingCycle = order;
}

const QList<Color> &SceneHolder::eatingOrder() const
{
    return eatingCycle;
}

void SceneHolder::setReusesEatenPoints(bool reuse)
{
    reusesEatenPoints = reuse;
}

void SceneHolder::setOwnColor(Color color)
{
    localColor = color;
}

void SceneHolder::setPace(qreal pace)
{
    if (pace <= 0)
        return;
    slideDuration = qRound(Actor::MoveDuration / pace);
    for (Actor *actor : qAsConst(actors))
        actor->setSlideDuration(slideDuration);
}

Color SceneHolder::ownColor() const
{
    return localColor;
}

int SceneHolder::pointsLeft() const
{
    return points;
}

QPoint SceneHolder::cellToPos(int x, int y)
{
    return QPoint(x * CellSize, y * CellSize);
}

QPoint SceneHolder::posToCell(int px, int py)
{
    return QPoint(static_cast<unsigned>(px) / CellSize, static_cast<unsigned>(py) / CellSize);
}

void SceneHolder::showWaitingForPlayers()
{
    showOverlay(OverlayStart + tr("Waiting for other Players...") + QStringLiteral("<br />") + OverlayEnd, 3);
}

void SceneHolder::showEatingOrder()
{
    QString html = OverlayStart;
    // The own actor may not exist yet when an order arrives first.
    const Actor *own = actors.value(localColor);
    const QString ownIcon = own ? QStringLiteral("<img src=\"%1\"/>").arg(own->iconPath()) : QString();
    // Without an own colour this scene only watches.
    if (localColor == Color::None)
        html += QStringLiteral("<b>%1</b><br /><br />").arg(tr("Watching"));
    else
        html += QStringLiteral("<b>%1</b><br /><br />").arg(tr("Your Chompo: %1").arg(ownIcon));
    int relations = 0;
    for (Actor *eater : qAsConst(actors)) {
        for (Actor *prey : qAsConst(actors)) {
            if (eater->canEat(prey, eatingCycle)) {
                html += tr("%1 &nbsp;can eat %2")
                            .arg(QStringLiteral("<img src=\"%1\"/>").arg(eater->iconPath()),
                                 QStringLiteral("<img src=\"%1\"/>").arg(prey->iconPath()))
                    + QStringLiteral("<br />");
                ++relations;
            }
        }
    }
    html += OverlayEnd;
    showOverlay(html, 3 + relations);
}

void SceneHolder::showGameOver(bool won)
{
    showOverlay(OverlayStart + (won ? tr("You won!") : tr("You lost!")) + QStringLiteral("<br />") + OverlayEnd, 3);
}

void SceneHolder::showMessage(const QString &text)
{
    showOverlay(OverlayStart + text.toHtmlEscaped() + QStringLiteral("<br />") + OverlayEnd, 3);
}

void SceneHolder::hideOverlay()
{
    if (overlay && overlay->scene() == this)
        removeItem(overlay);
}

SceneHolder::CellColors SceneHolder::cellColors(quint32 word) const
{
    CellColors colors;
    const quint32 bits = word & ColorMask;
    if (bits == 0) {
        colors.entries[colors.count++] = Color::None;
        return colors;
    }
    for (int seat = 0; seat < playerColorCount(); ++seat) {
        const Color color = playerColors[seat];
        if ((bits & colorBits(color)) && eatingCycle.contains(color))
            colors.entries[colors.count++] = color;
    }
    return colors;
}

int SceneHolder::blockNeighbours(const Map &map, unsigned x, unsigned y) const
{
    int mask = gridNeighbours(map, x, y);
    if (const Block *block = qgraphicsitem_cast<const Block *>(grid[x][y]))
        mask |= block->neighbours();
    return mask;
}

int SceneHolder::gridNeighbours(const Map &map, unsigned x, unsigned y)
{
    int mask = 0;
    if (x > 0 && (map[x - 1][y] & Cell::Block))
        mask |= 1;
    if (x < MapWidth - 1 && (map[x + 1][y] & Cell::Block))
        mask |= 2;
    if (y > 0 && (map[x][y - 1] & Cell::Block))
        mask |= 4;
    if (y < MapHeight - 1 && (map[x][y + 1] & Cell::Block))
        mask |= 8;
    return mask;
}

void SceneHolder::forgetWhenDeleted(GameEntity *item, unsigned x, unsigned y)
{
    // The type is read now: once destroyed is emitted, the item is only a
    // QObject. One connection per item, as every item costs one.
    const bool point = item->type() == Point::Type;
    connect(item, &QObject::destroyed, this, [this, item, x, y, point] {
        if (grid[x][y] == item)
            grid[x][y] = nullptr;
        // A spare was counted off when it was eaten.
        if (sparePoints[x][y] == item) {
            sparePoints[x][y] = nullptr;
            return;
        }
        itemsToDelete.removeOne(item);
        if (point)
            --points;
    });
}

void SceneHolder::forgetWhenDeleted(Actor *actor)
{
    const Color color = actor->color();
    connect(actor, &QObject::destroyed, this, [this, color] { actors.remove(color); });
}

void SceneHolder::showOverlay(const QString &html, int lines)
{
    hideOverlay();
    // A plain QGraphicsScene::clear() deletes the overlay if it was showing.
    if (!overlay) {
        overlay = new QGraphicsTextItem;
        overlay->setParent(this);
    }
    overlay->setDefaultTextColor(Qt::black);
    overlay->setHtml(html);
    overlay->setTextWidth(OverlayTextWidth);
    overlay->setOpacity(OverlayOpacity);
    const qreal lineHeight = QFontMetricsF(overlay->font()).height();
    overlay->setPos((width() - overlay->textWidth()) * 0.5, (height() - lines * lineHeight) * 0.5);
    overlay->setZValue(OverlayZValue);
    addItem(overlay);
}
