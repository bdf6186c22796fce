// SPDX-License-Identifier: GPL-3.0-or-later
#include "seattable.h"

void SeatTable::open(unsigned seats, unsigned bots)
{
    seatNames.reset(static_cast<int>(seats));
    for (unsigned seat = seats - bots; seat < seats; ++seat) {
        botColors << playerColors[seat];
        seatNames.setBot(static_cast<int>(seat));
    }
}

const QMap<ENetPeer *, Color> &SeatTable::players() const
{
    return seated;
}

const QList<Color> &SeatTable::bots() const
{
    return botColors;
}

const QList<ENetPeer *> &SeatTable::spectators() const
{
    return watching;
}

SeatNames &SeatTable::names()
{
    return seatNames;
}

const SeatNames &SeatTable::names() const
{
    return seatNames;
}

RejoinRegistry &SeatTable::rejoins()
{
    return rejoinRegistry;
}

const RejoinRegistry &SeatTable::rejoins() const
{
    return rejoinRegistry;
}

unsigned SeatTable::humans() const
{
    return static_cast<unsigned>(seated.size());
}

bool SeatTable::isPlaced(const ENetPeer *peer) const
{
    ENetPeer *placed = const_cast<ENetPeer *>(peer);
    return seated.contains(placed) || watching.contains(placed);
}

Color SeatTable::freeSeat(unsigned seats) const
{
    const QList<Color> taken = seated.values();
    for (unsigned seat = 0; seat < seats; ++seat) {
        const Color color = playerColors[seat];
        if (!taken.contains(color) && !botColors.contains(color))
            return color;
    }
    return Color::None;
}

void SeatTable::seat(ENetPeer *peer, Color color)
{
    seated[peer] = color;
}

Color SeatTable::unseat(ENetPeer *peer)
{
    return seated.take(peer);
}

ENetPeer *SeatTable::unseat(Color color)
{
    ENetPeer *peer = seated.key(color, nullptr);
    if (peer)
        seated.remove(peer);
    return peer;
}

void SeatTable::clearPeers()
{
    seated.clear();
    watching.clear();
}

bool SeatTable::turnIntoBot(Color color, bool keepForRejoin, qint64 now)
{
    botColors << color;
    seatNames.setBot(colorIndex(color));
    if (!keepForRejoin) {
        rejoinRegistry.revoke(color);
        return false;
    }
    return rejoinRegistry.release(color, now);
}

bool SeatTable::giveBack(Color color)
{
    if (!botColors.removeOne(color))
        return false;
    seatNames.setPlayerBack(colorIndex(color));
    return true;
}

void SeatTable::freeUnplayed(Color color, qint64 now)
{
    seatNames.freeSeat(colorIndex(color));
    rejoinRegistry.release(color, now);
}

QList<Color> SeatTable::fillWithBots(unsigned seats)
{
    QList<Color> taken;
    const QList<Color> played = seated.values();
    for (unsigned seat = 0; seat < seats; ++seat) {
        const Color color = playerColors[seat];
        if (played.contains(color) || botColors.contains(color))
            continue;
        botColors << color;
        seatNames.setBot(static_cast<int>(seat));
        taken << color;
    }
    return taken;
}

void SeatTable::setBots(const QList<Color> &colors)
{
    botColors = colors;
}

void SeatTable::addSpectator(ENetPeer *peer)
{
    watching << peer;
}

bool SeatTable::removeSpectator(ENetPeer *peer)
{
    return watching.removeOne(peer);
}
