// SPDX-License-Identifier: GPL-3.0-or-later
#include "seatnames.h"

#include "net/playername.h"

void SeatNames::reset(int seats)
{
    seatNames.clear();
    named.clear();
    for (int seat = 0; seat < seats; ++seat) {
        seatNames << QStringLiteral("Player %1").arg(seat + 1);
        named << false;
    }
    playerNames = seatNames;
    botsNamed = 0;
    changed = true;
}

void SeatNames::setBot(int seat)
{
    if (seat < 0 || seat >= seatNames.size())
        return;
    playerNames[seat] = seatNames.at(seat);
    seatNames[seat] = uniqueName(seat, QStringLiteral("Bot %1").arg(++botsNamed));
    named[seat] = true;
    changed = true;
}

void SeatNames::setPlayerBack(int seat)
{
    if (seat < 0 || seat >= seatNames.size())
        return;
    seatNames[seat] = uniqueName(seat, playerNames.at(seat));
    changed = true;
}

void SeatNames::freeSeat(int seat)
{
    if (seat < 0 || seat >= seatNames.size())
        return;
    seatNames[seat] = QStringLiteral("Player %1").arg(seat + 1);
    playerNames[seat] = seatNames.at(seat);
    named[seat] = false;
    changed = true;
}

void SeatNames::setPlayerName(int seat, const QString &wanted)
{
    if (seat < 0 || seat >= seatNames.size() || named.at(seat))
        return;
    named[seat] = true;
    const QString name = cleanPlayerName(wanted);
    if (name.isEmpty())
        return;
    seatNames[seat] = uniqueName(seat, name);
    changed = true;
}

void SeatNames::restore(const QStringList &names, const QStringList &players, const QList<bool> &settled, int bots)
{
    seatNames = names;
    playerNames = players;
    named = settled;
    botsNamed = bots;
    changed = true;
}

bool SeatNames::isNamed(int seat) const
{
    return named.value(seat);
}

QStringList SeatNames::names() const
{
    return seatNames;
}

QString SeatNames::playerName(int seat) const
{
    return playerNames.value(seat);
}

bool SeatNames::takeChanged()
{
    const bool was = changed;
    changed = false;
    return was;
}

bool SeatNames::hasChanged() const
{
    return changed;
}

QString SeatNames::uniqueName(int seat, const QString &name) const
{
    QStringList others = seatNames;
    others.removeAt(seat);
    return uniquePlayerName(name, others);
}
