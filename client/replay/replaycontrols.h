// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REPLAYCONTROLS_H
#define REPLAYCONTROLS_H

#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class QMenu;
class ReplayPlayer;

// The Replay menu: pause, the speeds and the round jumps, each with its
// key. Its actions work only while a replay plays.
class ReplayControls : public QObject
{
    Q_OBJECT

public:
    explicit ReplayControls(QMenu *menu);

    // Works the player from now on, or nothing when it is null.
    void attach(ReplayPlayer *player);

private:
    // The checks and what can be done follow the player.
    void showState();

    QPointer<ReplayPlayer> player;
    QAction *pauseAction;
    QActionGroup *speeds;
    QAction *nextAction;
    QAction *previousAction;
};

#endif // REPLAYCONTROLS_H
