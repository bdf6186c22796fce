// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLAYPLAYER_H
#define REPLAYPLAYER_H

#include "chompo.pb.h"
#include "recordedgame.h"

#include <QObject>

class QTimer;

// Plays a recorded game at its pace: a step every tick, divided by the
// speed. It can pause, change speed, and jump to the opening of a round.
class ReplayPlayer : public QObject
{
    Q_OBJECT

public:
    explicit ReplayPlayer(const RecordedGame &game, QObject *parent = nullptr);

    const RecordedGame &game() const;
    // The round shown now, 0 for the first.
    int currentRound() const;
    bool isPaused() const;
    // 1 is the pace of the game as it was played.
    qreal speed() const;
    // Every step has been shown.
    bool isFinished() const;
    // The milliseconds between two steps at the current speed.
    int tickInterval() const;
    // Whether the steps go on by themselves.
    bool isRunning() const;
    bool hasNextRound() const;

public slots:
    // Shows the first round's opening and starts the clock.
    void start();
    void setPaused(bool paused);
    void setSpeed(qreal speed);
    void nextRound();
    // The round before the one shown, or the start of the first.
    void previousRound();
    // What the clock does every tick: the next step, or the end.
    void advance();

signals:
    void updateShown(const ProtoBuf::MapUpdate &update);
    // The opening pause of the round shown has ended.
    void playBegins();
    void pausedChanged(bool paused);
    void speedChanged(qreal speed);
    // After the last step; cutOff when the file ended inside a record.
    void finished(bool cutOff);
    // Round, speed, pause or the end changed.
    void stateChanged();

private:
    void goToRound(int round);
    // The step at the position, and the openings that follow it at once.
    void showSteps();
    void show(const ReplayStep &step);
    void runClock();

    RecordedGame recording;
    QTimer *clock;
    // The step shown next.
    int position = 0;
    qreal playSpeed = 1;
    bool paused = false;
    bool done = false;
};

#endif // REPLAYPLAYER_H
