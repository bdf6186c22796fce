// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SEATNAMES_H
#define SEATNAMES_H

#include <QStringList>

// The names the players see for the seats: each player's own name,
// cleaned and made unique, "Player <seat>" until one arrives, and
// "Bot <n>" for every seat the computer plays.
class SeatNames
{
public:
    void reset(int seats);
    // The seat is played by the computer from now on.
    void setBot(int seat);
    // The seat's player is back: its name returns.
    void setPlayerBack(int seat);
    // The seat's player left before the game began: the seat's name is
    // free for the next player.
    void freeSeat(int seat);
    // The name a seated player asked for; only the first one counts.
    void setPlayerName(int seat, const QString &wanted);

    // The names as a recording kept them: players are the names the seats'
    // players had, named says whose name is settled, bots how many bots
    // have been named.
    void restore(const QStringList &names, const QStringList &players, const QList<bool> &named, int bots);

    QStringList names() const;
    // The name the seat's player had, which returns with it.
    QString playerName(int seat) const;
    bool isNamed(int seat) const;
    // True once after any name has changed.
    bool takeChanged();
    // Whether takeChanged would be true, without taking it.
    bool hasChanged() const;

private:
    QString uniqueName(int seat, const QString &name) const;

    QStringList seatNames;
    // What each seat was called while its player played it.
    QStringList playerNames;
    QList<bool> named;
    int botsNamed = 0;
    bool changed = false;
};

#endif // SEATNAMES_H
