// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCOREMODEL_H
#define SCOREMODEL_H

#include "chompo.pb.h"
#include "model/color.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every seat's points and name as numbers and text, seat 0 first, the
// rounds each seat won, and the verdict and placings they give when the
// game ends. The score boxes and the results screen only show them.
class ScoreModel
{
public:
    // A seat's place at the end of the game.
    struct Placing {
        int seat = 0;
        // 1 for the best total; seats with equal totals share a place, and
        // the next one counts them all (1, 1, 3).
        int place = 0;
    };

    // A game of seats seats in which this client plays own, Color::None
    // when it only watches. Every score starts at 0, no seat has a name.
    void reset(int seats, Color own);

    // The points of the update; its names when it has any. Entries beyond
    // the seat count are not looked at, missing ones are left as they were.
    void update(const ProtoBuf::MapUpdate &message);

    int seatCount() const;
    quint32 roundPoints(int seat) const;
    quint32 gamePoints(int seat) const;
    // The seat's name as sent by the server and cleaned, "Player N" when
    // it sent none.
    QString name(int seat) const;
    // Whether the server named the seats at all.
    bool hasNames() const;
    // Rounds that ended while this model followed the game in which the
    // seat gained the most game points; seats sharing that gain all win
    // it, and a round in which nobody gained has no winner.
    int roundsWon(int seat) const;
    // Every seat, best total first; equal totals in seat order.
    QList<Placing> placings() const;

    // No other seat has more game points than the own one.
    bool isWinner() const;
    // "You won!" when the own seat won, "You lost!" when it did not and
    // the server named no seat, otherwise who won: every seat that shares
    // the highest total, as the results screen places them.
    QString verdict() const;
    // Every seat's name, colour and points in sentences, the own seat
    // marked, for a screen reader.
    QString summary() const;

private:
    struct Seat {
        quint32 roundPoints = 0;
        quint32 gamePoints = 0;
        // The game points when the round under way began.
        quint32 roundStartPoints = 0;
        int roundsWon = 0;
        QString name;
    };

    // Credits the round that ends now, from the game points gained in it.
    void finishRound();
    quint32 roundGain(int seat) const;
    quint32 bestRoundGain() const;

    int ownSeat() const;
    static QString defaultName(int seat);
    // "%1, red: %2 points this round, %3 in the game." for the seat's colour.
    static QString seatSummary(int seat);

    QList<Seat> seats;
    Color ownColor = Color::None;
    bool named = false;
    // The round start points belong to a round this model saw begin or
    // joined.
    bool roundOpen = false;
};

#endif // SCOREMODEL_H
