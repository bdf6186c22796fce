// SPDX-License-Identifier: GPL-3.0-or-later
#include "replaycontrols.h"

#include "replayplayer.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSignalBlocker>

namespace {
struct Speed {
    qreal factor;
    const char *text;
    Qt::Key key;
};
const Speed Speeds[] = {
    {0.5, QT_TRANSLATE_NOOP("ReplayControls", "Speed ×&0.5"), Qt::Key_1},
    {1, QT_TRANSLATE_NOOP("ReplayControls", "Speed ×&1"), Qt::Key_2},
    {2, QT_TRANSLATE_NOOP("ReplayControls", "Speed ×&2"), Qt::Key_3},
    {4, QT_TRANSLATE_NOOP("ReplayControls", "Speed ×&4"), Qt::Key_4},
};
}

ReplayControls::ReplayControls(QMenu *menu)
    : QObject(menu)
    , pauseAction(menu->addAction(tr("&Pause")))
    , speeds(new QActionGroup(this))
{
    pauseAction->setCheckable(true);
    pauseAction->setShortcut(QKeySequence(Qt::Key_Space));
    connect(pauseAction, &QAction::toggled, this, [this](bool on) {
        if (player)
            player->setPaused(on);
    });

    menu->addSeparator();
    for (const Speed &speed : Speeds) {
        QAction *action = menu->addAction(tr(speed.text));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(speed.key));
        action->setData(speed.factor);
        speeds->addAction(action);
        connect(action, &QAction::triggered, this, [this, factor = speed.factor] {
            if (player)
                player->setSpeed(factor);
        });
    }

    menu->addSeparator();
    nextAction = menu->addAction(tr("&Next Round"));
    nextAction->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(nextAction, &QAction::triggered, this, [this] {
        if (player)
            player->nextRound();
    });
    previousAction = menu->addAction(tr("P&revious Round"));
    previousAction->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(previousAction, &QAction::triggered, this, [this] {
        if (player)
            player->previousRound();
    });
    showState();
}

void ReplayControls::attach(ReplayPlayer *replay)
{
    if (player)
        disconnect(player, nullptr, this, nullptr);
    player = replay;
    if (player)
        connect(player, &ReplayPlayer::stateChanged, this, &ReplayControls::showState);
    showState();
}

void ReplayControls::showState()
{
    const bool playing = player;
    pauseAction->setEnabled(playing);
    {
        const QSignalBlocker blocker(pauseAction);
        pauseAction->setChecked(playing && player->isPaused());
    }
    const qreal speed = playing ? player->speed() : 1;
    for (QAction *action : speeds->actions()) {
        action->setEnabled(playing);
        action->setChecked(qFuzzyCompare(action->data().toReal(), speed));
    }
    nextAction->setEnabled(playing && player->hasNextRound());
    previousAction->setEnabled(playing);
}
