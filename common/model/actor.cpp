// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"

#include "audio/audiomanager.h"
#include "audio/gaplessaudioplayer.h"
#include "model/spritesheets.h"
#include "servermode.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <cmath>

namespace {

// The sheet holds 16 x 16 pictures on a 20-pixel pitch behind a 2-pixel
// margin: the idle and standing row, one walking row per direction, then
// the death row.
constexpr int FramePitch = 20;
constexpr int FrameMargin = 2;
constexpr int DeathRow = 5;
constexpr int EatingPrefinishMark = 100;
const Direction WalkingDirections[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

int frameOffset(int index)
{
    return FrameMargin + FramePitch * index;
}

// A bool property keeps its start value until the animation's very end.
QVariant interpolateBool(const bool &from, const bool &to, qreal progress)
{
    return progress < 1.0 ? from : to;
}

int roundHalfUp(qreal value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

}

QRect Actor::frameRect(int column, int row)
{
    return QRect(frameOffset(column), frameOffset(row), CellSize, CellSize);
}

Actor::Actor(Color color, bool localPlayer, QGraphicsItem *parent)
    : GameEntity(color, parent)
    , local(localPlayer)
{
    setType(Type);
    setSourceRect(FrameMargin, FrameMargin, CellSize, CellSize);
    setZValue(normalZValue());
    if (serverMode)
        return;

    sheet = SpriteSheets::load(QStringLiteral("actor%1").arg(colorIndex(color) + 1));
    iconItem.setPixmap(sheet);
    iconItem.setSourceRect(FrameMargin, FrameMargin, CellSize, CellSize);

    createFrame(frameOffset(0), frameOffset(0));
    for (Direction direction : WalkingDirections)
        createFrame(frameOffset(static_cast<int>(direction)), frameOffset(0));

    qRegisterAnimationInterpolator<bool>(interpolateBool);

    moveGroup = new QParallelAnimationGroup(this);
    directionAnimations.append(nullptr);
    for (Direction direction : WalkingDirections)
        directionAnimations.append(createDirectionAnimation(direction));

    deathGroup = new QSequentialAnimationGroup(this);
    for (int k = 0; k < DeathFrameCount; ++k)
        addVisibleStep(deathGroup, createFrame(frameOffset(k), frameOffset(DeathRow)), DeathFrameDuration);

    if (local)
        eatingSound = new GaplessAudioPlayer(AudioManager::Eating, EatingPrefinishMark, this);

    showFrame(static_cast<int>(currentDirection));
}

Direction Actor::direction() const
{
    return currentDirection;
}

void Actor::setDirection(Direction direction)
{
    currentDirection = direction;
}

PixmapItem &Actor::icon()
{
    return iconItem;
}

bool Actor::isLocal() const
{
    return local;
}

bool Actor::takeSnapNext()
{
    const bool snap = snapNext;
    snapNext = false;
    return snap;
}

bool Actor::canEat(Actor *other, const QList<Color> &order) const
{
    if (!other || order.isEmpty())
        return false;
    if (other->color() == color())
        return false;
    // A colour missing from the order eats the first entry. An order that
    // lacks its closing repeat lets its last colour eat nothing.
    const int prey = order.indexOf(color()) + 1;
    if (prey >= order.size())
        return false;
    return order.at(prey) == other->color();
}

int Actor::roundPoints() const
{
    return currentRoundPoints;
}

int Actor::gamePoints() const
{
    return currentGamePoints;
}

void Actor::addRoundPoints(int points)
{
    currentRoundPoints += points;
}

void Actor::finishRound(bool died)
{
    if (!died)
        currentGamePoints += currentRoundPoints;
    currentRoundPoints = 0;
}

void Actor::move(Direction direction)
{
    if (serverMode) {
        step(direction);
        return;
    }
    const Direction previous = currentDirection;
    if (direction != previous) {
        hideFrames();
        stopDirectionAnimation();
    }
    // The item jumps to the new cell at once; its walking frames start one
    // cell back and slide in.
    const QPoint offset = directionVector(direction) * CellSize;
    for (int i = 0; i < moveGroup->animationCount(); ++i)
        static_cast<QPropertyAnimation *>(moveGroup->animationAt(i))->setStartValue(QPointF(-offset));
    setPos(pos() + offset);

    if (direction == previous) {
        if (direction != Direction::None)
            moveGroup->start();
    } else if (direction == Direction::None) {
        showFrame(static_cast<int>(previous));
    } else {
        if (QAnimationGroup *walking = directionAnimations.value(static_cast<int>(direction)))
            walking->start();
        moveGroup->start();
    }
    currentDirection = direction;
}

void Actor::moveTo(int x, int y)
{
    const int currentX = roundHalfUp(pos().x());
    const int currentY = roundHalfUp(pos().y());
    Direction direction = Direction::None;
    if (currentX < x)
        direction = Direction::Right;
    else if (currentX > x)
        direction = Direction::Left;
    else if (currentY < y)
        direction = Direction::Down;
    else if (currentY > y)
        direction = Direction::Up;
    move(direction);
}

void Actor::setSlideDuration(int msec)
{
    if (!moveGroup)
        return;
    for (int i = 0; i < moveGroup->animationCount(); ++i)
        static_cast<QPropertyAnimation *>(moveGroup->animationAt(i))->setDuration(msec);
}

void Actor::reset()
{
    snapNext = true;
    if (serverMode) {
        currentDirection = Direction::None;
        return;
    }
    stopEatingSound();
    moveGroup->stop();
    setZValue(normalZValue());
    deathGroup->stop();
    hideFrames();
    stopDirectionAnimation();
    currentDirection = Direction::None;
    showFrame(0);
}

void Actor::die()
{
    if (serverMode)
        return;
    reset();
    if (PixmapItem *frame = frameItems.value(static_cast<int>(currentDirection)))
        frame->hide();
    // A dying actor is drawn above all others.
    setZValue(zValue() * 10.0);
    deathGroup->start();
    if (local)
        AudioManager::instance()->play(AudioManager::Die);
}

void Actor::onEntered(Actor *eater)
{
    eater->playKillSound();
    die();
}

QString Actor::iconPath() const
{
    return QStringLiteral(":/actor%1icon").arg(colorIndex(color()) + 1);
}

bool Actor::isMoving() const
{
    return moveGroup && moveGroup->state() == QAbstractAnimation::Running;
}

void Actor::startEatingSound()
{
    if (eatingSound)
        eatingSound->play();
}

void Actor::stopEatingSound()
{
    if (eatingSound)
        eatingSound->pause();
}

void Actor::playKillSound()
{
    if (local && !serverMode)
        AudioManager::instance()->play(AudioManager::EatActor);
}

void Actor::playBonusSound()
{
    if (local && !serverMode)
        AudioManager::instance()->play(AudioManager::EatBonus);
}

PixmapItem *Actor::createFrame(int left, int top)
{
    PixmapItem *frame = new PixmapItem(sheet, this);
    frame->setSourceRect(left, top, CellSize, CellSize);
    frame->hide();
    frameItems.append(frame);
    return frame;
}

QAnimationGroup *Actor::createDirectionAnimation(Direction direction)
{
    QSequentialAnimationGroup *walking = new QSequentialAnimationGroup(this);
    walking->setLoopCount(-1);
    for (int k = 0; k < WalkFrameCount; ++k) {
        PixmapItem *frame = createFrame(frameOffset(k), frameOffset(static_cast<int>(direction)));
        addVisibleStep(walking, frame, WalkFrameDuration);
        QPropertyAnimation *slide = new QPropertyAnimation(frame, "pos");
        slide->setDuration(MoveDuration);
        slide->setEndValue(QPointF(0, 0));
        moveGroup->addAnimation(slide);
    }
    return walking;
}

void Actor::addVisibleStep(QSequentialAnimationGroup *group, PixmapItem *frame, int duration)
{
    QPropertyAnimation *show = new QPropertyAnimation(frame, "visible");
    show->setDuration(0);
    show->setEndValue(true);
    group->addAnimation(show);
    group->addPause(duration);
    QPropertyAnimation *hide = new QPropertyAnimation(frame, "visible");
    hide->setDuration(0);
    hide->setEndValue(false);
    group->addAnimation(hide);
}

void Actor::step(Direction direction)
{
    setPos(pos() + directionVector(direction) * CellSize);
    currentDirection = direction;
}

void Actor::hideFrames()
{
    for (PixmapItem *frame : qAsConst(frameItems))
        frame->hide();
}

void Actor::stopDirectionAnimation()
{
    if (QAnimationGroup *walking = directionAnimations.value(static_cast<int>(currentDirection)))
        walking->stop();
}

void Actor::showFrame(int index)
{
    if (PixmapItem *frame = frameItems.value(index))
        frame->show();
}

qreal Actor::normalZValue() const
{
    return colorBits(color()) * 10.0;
}
