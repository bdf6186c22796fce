// SPDX-License-Identifier: GPL-3.0-or-later
#include "silencekeeper.h"

#include "tunora.h"

#include <algorithm>

Q_GLOBAL_STATIC(SilenceKeeper, sharedKeeper)

SilenceKeeper *SilenceKeeper::instance()
{
    return sharedKeeper();
}

SilenceKeeper::SilenceKeeper() = default;

void SilenceKeeper::add(Tunora *player)
{
    players.append(player);
    connect(player, &QObject::destroyed, this, &SilenceKeeper::remove);
    reconsider();
}

void SilenceKeeper::reconsider()
{
    if (scheduled)
        return;
    scheduled = true;
    QMetaObject::invokeMethod(this, &SilenceKeeper::decide, Qt::QueuedConnection);
}

void SilenceKeeper::halted()
{
    if (std::all_of(players.cbegin(), players.cend(), [](Tunora *player) { return player->isHalted(); }))
        decide();
    else
        reconsider();
}

bool SilenceKeeper::holdsVolumes() const
{
    return holding;
}

void SilenceKeeper::decide()
{
    scheduled = false;
    const bool allMuted = !players.isEmpty()
        && std::all_of(players.cbegin(), players.cend(), [](Tunora *player) { return player->isMuted(); });
    const bool allHalted
        = std::all_of(players.cbegin(), players.cend(), [](Tunora *player) { return player->isHalted(); });
    const bool connected = streams.isConnected();
    const bool nowSilenced = connected && (allMuted || allHalted);
    if (nowSilenced != silenced) {
        silenced = nowSilenced;
        streams.setMuted(silenced);
    }
    holding = connected && allMuted;
    for (Tunora *player : qAsConst(players))
        player->applyMute();
}

void SilenceKeeper::remove(QObject *player)
{
    // Only the address is compared: the player is already half destroyed.
    players.erase(std::remove_if(players.begin(), players.end(),
                                 [player](Tunora *known) { return static_cast<QObject *>(known) == player; }),
                  players.end());
    reconsider();
}
