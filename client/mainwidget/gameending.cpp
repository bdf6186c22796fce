// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameending.h"

#include "net/disconnectreason.h"

#include <QCoreApplication>

namespace {
// Far above a server's tick (250 ms), far below ENet's shortest time-out (5 s).
const qint64 MaxSilenceBeforeGameOver = 2000;
}

GameEnding judgeEnding(enet_uint32 disconnectData, qint64 msSinceLastMessage)
{
    switch (static_cast<DisconnectReason>(disconnectData)) {
    case DisconnectReason::GameOver:
        return GameEnding::Verdict;
    case DisconnectReason::ServerShutdown:
        return GameEnding::ServerShutdown;
    case DisconnectReason::Unspecified:
        return msSinceLastMessage <= MaxSilenceBeforeGameOver ? GameEnding::Verdict : GameEnding::ConnectionLost;
    default:
        return GameEnding::ConnectionLost;
    }
}

QString endingText(GameEnding ending)
{
    switch (ending) {
    case GameEnding::ServerShutdown:
        return QCoreApplication::translate("GameEnding", "The server was shut down");
    case GameEnding::ConnectionLost:
        return QCoreApplication::translate("GameEnding", "Connection to the server was lost");
    case GameEnding::Verdict:
    case GameEnding::Left:
        break;
    }
    return QString();
}
