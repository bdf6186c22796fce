// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/actor.h"
#include "server.h"

void Server::sendPauseUpdate()
{
    // The bytes of the last pause hold as long as they were the last update
    // sent and the scores and names stand as they carry them: most ticks of
    // a pause only send them again.
    if (pauseBytes && pauseBytes == lastUpdateBytes && !seatNames.hasChanged() && holdsScores(updatePacket)) {
        compactUpdates.repeat(pauseBytes);
        broadcastUpdate(pauseBytes);
        return;
    }
    sendUpdate(Map(), false);
    // An update with names tells of a change: the next pause sends none.
    pauseBytes = updatePacket.names_size() == 0 ? lastUpdateBytes : SharedBytes();
}

bool Server::holdsScores(const ProtoBuf::MapUpdate &update) const
{
    if (update.round_points_size() != static_cast<int>(settings.maxPlayers)
        || update.game_points_size() != static_cast<int>(settings.maxPlayers))
        return false;
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
        const Actor *figure = actors.value(playerColors[seat]);
        const int index = static_cast<int>(seat);
        if (update.round_points(index) != (figure ? static_cast<quint32>(figure->roundPoints()) : 0)
            || update.game_points(index) != (figure ? static_cast<quint32>(figure->gamePoints()) : 0))
            return false;
    }
    return true;
}
