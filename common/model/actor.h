// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ACTOR_H
#define ACTOR_H

#include "model/direction.h"
#include "model/gameentity.h"
#include "model/map.h"

#include <QList>
#include <QPixmap>

class GaplessAudioPlayer;
class QAnimationGroup;
class QParallelAnimationGroup;
class QSequentialAnimationGroup;

// A player's figure, human or bot. In the server it is a position, a
// direction and the scores; in the client it also walks, slides from cell
// to cell, dies on screen and, for the local player, plays the sounds.
class Actor : public GameEntity
{
    Q_OBJECT

public:
    // A figure's sprite sheet: 16 x 16 pictures on a 20-pixel pitch behind
    // a 2-pixel margin, the standing row first, then a walking row of
    // WalkFrameCount pictures per direction (left, right, up, down).
    static constexpr int WalkFrameCount = 4;
    // Where the picture of the column and row stands on the sheet.
    static QRect frameRect(int column, int row);

    enum {
        Type = QGraphicsItem::UserType + Cell::Actor
    };

    // Length of the slide from one cell to the next, in ms.
    static constexpr int MoveDuration = 220;
    // How long each picture of the walking cycle shows, in ms.
    static constexpr int WalkFrameDuration = 100;
    // How long each of the eleven death pictures shows, in ms.
    static constexpr int DeathFrameDuration = 130;
    static constexpr int DeathFrameCount = 11;

    Actor(Color color, bool localPlayer, QGraphicsItem *parent = nullptr);

    Direction direction() const;
    void setDirection(Direction direction);
    PixmapItem &icon();
    bool isLocal() const;
    // Whether the next position update should place the actor directly; clears it.
    bool takeSnapNext();

    // Whether this actor eats other under the cyclic eating order, where
    // each colour eats the one after it.
    bool canEat(Actor *other, const QList<Color> &order) const;

    int roundPoints() const;
    int gamePoints() const;
    void addRoundPoints(int points);
    // Moves the round points into the game points, unless the actor died:
    // then they are lost. Either way the round points are 0 afterwards.
    void finishRound(bool died);

    // One step of one cell (animated in the client).
    void move(Direction direction);
    // One step toward a scene position: horizontal differences first, at
    // most one cell.
    void moveTo(int x, int y);
    // How long a step's slide into the new cell takes, MoveDuration unless
    // the steps come faster than the game's ticks.
    void setSlideDuration(int msec);
    // Back to idle: animations stopped, idle picture, direction None.
    void reset();
    void die();
    // This actor has been eaten by eater.
    void onEntered(Actor *eater) override;

    QString iconPath() const;
    bool isMoving() const;

    void startEatingSound();
    void stopEatingSound();
    void playKillSound();
    void playBonusSound();

private:
    PixmapItem *createFrame(int left, int top);
    QAnimationGroup *createDirectionAnimation(Direction direction);
    void addVisibleStep(QSequentialAnimationGroup *group, PixmapItem *frame, int duration);
    void step(Direction direction);
    void hideFrames();
    void stopDirectionAnimation();
    void showFrame(int index);
    qreal normalZValue() const;

    QPixmap sheet;
    Direction currentDirection = Direction::None;
    PixmapItem iconItem;
    bool local;
    bool snapNext = true;
    GaplessAudioPlayer *eatingSound = nullptr;
    int currentRoundPoints = 0;
    int currentGamePoints = 0;
    QList<PixmapItem *> frameItems;
    QList<QAnimationGroup *> directionAnimations;
    QParallelAnimationGroup *moveGroup = nullptr;
    QSequentialAnimationGroup *deathGroup = nullptr;
};

#endif // ACTOR_H
