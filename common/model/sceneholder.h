// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCENEHOLDER_H
#define SCENEHOLDER_H

#include "model/color.h"
#include "model/map.h"

#include <QGraphicsScene>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QVector>

class Actor;
class GameEntity;
class QGraphicsTextItem;

// The game's world: the map items of every cell, the actors and the eating
// order, driven by grids of cell words. The server applies each step's grid
// to itself exactly as every client applies it, so both sides agree.
class SceneHolder : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit SceneHolder(QObject *parent = nullptr);
    ~SceneHolder() override;

    // Applies a whole grid: first what the previous grid reported (eaten
    // items go, deferred deaths happen), then every non-zero word.
    void updateMap(const Map &map);
    // Applies one word; its neighbours are read from the same grid.
    void updateCell(const Map &map, unsigned x, unsigned y);
    void processPendingEffects();
    // Empties the map for a new round; actors and their scores stay.
    void clearMap();
    // A new round's map from its first grid: the same scene as clearMap
    // followed by updateMap(maze), but the blocks and points that stand
    // where the maze wants them are kept, recoloured, instead of being
    // deleted and built again. Items outside the grid that are not actors
    // are left alone.
    void renewMap(const Map &maze);
    // A grid that, applied to an empty scene with the same eating order,
    // rebuilds every item and actor of this one where it stands now.
    Map snapshot() const;

    void setEatingOrder(const QList<Color> &order);
    const QList<Color> &eatingOrder() const;
    void setOwnColor(Color color);
    // Eaten points stay in the scene, out of the grid, each in its cell,
    // until a later round's point there takes it again instead of a new
    // item: a scene that nobody sees and that plays many rounds makes and
    // deletes far fewer items. Off by default.
    void setReusesEatenPoints(bool reuse);
    // The updates come this many times as fast as the game's ticks (a
    // replay at a higher speed): the figures slide from cell to cell as
    // much faster, so that they still move smoothly.
    void setPace(qreal pace);
    Color ownColor() const;
    int pointsLeft() const;

    static QPoint cellToPos(int x, int y);
    static QPoint posToCell(int px, int py);

    void showWaitingForPlayers();
    void showEatingOrder();
    void showGameOver(bool won);
    // One line of plain text in the message box over the maze.
    void showMessage(const QString &text);
    void hideOverlay();

signals:
    void allPointsRemoved();

protected:
    // The map item of each cell, grid[x][y], or null; the scene owns them.
    QVector<QVector<GameEntity *>> grid;
    // Every actor created so far, by colour; they outlive the rounds.
    QMap<Color, Actor *> actors;
    // The cyclic eating order: each colour eats the next, the first is
    // repeated at the end.
    QList<Color> eatingCycle;

private:
    // The colours a word names, in seat order; None alone if it names none.
    // A plain array: a word is read for every cell of every tick.
    struct CellColors {
        Color entries[sizeof(playerColors) / sizeof(playerColors[0])];
        int count = 0;

        const Color *begin() const { return entries; }
        const Color *end() const { return entries + count; }
        Color first() const { return count > 0 ? entries[0] : Color::None; }
    };

    CellColors cellColors(quint32 word) const;
    int blockNeighbours(const Map &map, unsigned x, unsigned y) const;
    // The sides of a cell whose neighbours in the grid are blocks.
    static int gridNeighbours(const Map &map, unsigned x, unsigned y);
    // Whether the item of a cell can stand for the one a round's first
    // word would build there.
    static bool fitsWord(const GameEntity *item, quint32 word);
    // Whether an eaten item is kept as the spare point of its cell.
    bool keepAsSpare(GameEntity *item);
    // A plain QGraphicsScene::clear() deletes items behind the scene's back;
    // these keep the grid, the actors and the count of points from pointing
    // at them afterwards.
    void forgetWhenDeleted(GameEntity *item, unsigned x, unsigned y);
    void forgetWhenDeleted(Actor *actor);
    void showOverlay(const QString &html, int lines);

    QList<GameEntity *> itemsToDelete;
    // Eaten points, by cell, while eaten points are reused.
    QVector<QVector<GameEntity *>> sparePoints;
    bool reusesEatenPoints = false;
    // Deferred onEntered calls, keyed by the colour of the actor passed to
    // them. Guarded, because a later word may replace the item first.
    QMap<Color, QPointer<GameEntity>> pendingEffects;
    Color localColor = Color::None;
    // Of every figure's step, in milliseconds.
    int slideDuration;
    int points = 0;
    // Guarded and rebuilt on demand: a plain QGraphicsScene::clear() while a
    // message shows deletes it.
    QPointer<QGraphicsTextItem> overlay;
};

#endif // SCENEHOLDER_H
