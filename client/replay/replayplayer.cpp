// SPDX-License-Identifier: GPL-3.0-or-later
#include "replayplayer.h"

#include "sharedfacts.h"

#include <QTimer>

#include <cmath>

ReplayPlayer::ReplayPlayer(const RecordedGame &game, QObject *parent)
    : QObject(parent)
    , recording(game)
    , clock(new QTimer(this))
{
    // A coarse timer would stretch the game by up to a twentieth.
    clock->setTimerType(Qt::PreciseTimer);
    clock->setInterval(tickInterval());
    connect(clock, &QTimer::timeout, this, &ReplayPlayer::advance);
}

const RecordedGame &ReplayPlayer::game() const
{
    return recording;
}

int ReplayPlayer::currentRound() const
{
    return recording.roundOf(qMax(0, position - 1));
}

bool ReplayPlayer::isPaused() const
{
    return paused;
}

qreal ReplayPlayer::speed() const
{
    return playSpeed;
}

bool ReplayPlayer::isFinished() const
{
    return done;
}

int ReplayPlayer::tickInterval() const
{
    return static_cast<int>(std::lround(SharedFacts::TickMsec / playSpeed));
}

bool ReplayPlayer::isRunning() const
{
    return clock->isActive();
}

bool ReplayPlayer::hasNextRound() const
{
    return currentRound() + 1 < recording.roundCount();
}

void ReplayPlayer::start()
{
    goToRound(0);
}

void ReplayPlayer::setPaused(bool pause)
{
    if (pause == paused)
        return;
    paused = pause;
    runClock();
    emit pausedChanged(paused);
    emit stateChanged();
}

void ReplayPlayer::setSpeed(qreal speed)
{
    if (speed <= 0 || qFuzzyCompare(speed, playSpeed))
        return;
    playSpeed = speed;
    clock->setInterval(tickInterval());
    emit speedChanged(playSpeed);
    emit stateChanged();
}

void ReplayPlayer::nextRound()
{
    if (hasNextRound())
        goToRound(currentRound() + 1);
}

void ReplayPlayer::previousRound()
{
    goToRound(qMax(0, currentRound() - 1));
}

void ReplayPlayer::advance()
{
    if (done)
        return;
    if (position >= recording.steps().size()) {
        done = true;
        runClock();
        emit finished(recording.isCutOff());
        emit stateChanged();
        return;
    }
    const int round = currentRound();
    showSteps();
    if (currentRound() != round)
        emit stateChanged();
}

void ReplayPlayer::goToRound(int round)
{
    position = recording.roundStart(round);
    done = false;
    showSteps();
    // The next tick comes a whole tick after the opening.
    clock->stop();
    runClock();
    emit stateChanged();
}

void ReplayPlayer::showSteps()
{
    const QList<ReplayStep> &steps = recording.steps();
    do
        show(steps.at(position++));
    while (position < steps.size() && !steps.at(position).afterTick);
}

void ReplayPlayer::show(const ReplayStep &step)
{
    for (const QByteArray &bytes : step.updates) {
        ProtoBuf::MapUpdate update;
        update.ParseFromArray(bytes.constData(), bytes.size());
        emit updateShown(update);
    }
    if (step.playBegins)
        emit playBegins();
}

void ReplayPlayer::runClock()
{
    if (paused || done)
        clock->stop();
    else if (!clock->isActive())
        clock->start();
}
