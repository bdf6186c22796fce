// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCOREMODEL_H
#define SCOREMODEL_H

#include "chompo.pb.h"
#include "model/color.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every seat's points and name as numbers and text, seat 0 first, and the
// verdict they give when the game ends. The score boxes only show them.
class ScoreModel
{
public:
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

    // No other seat has more game points than the own one.
    bool isWinner() const;
    // "You won!", or who won: for a player the seat with the most points
    // when it is not the own one, for a watcher every seat that shares the
    // highest total.
    QString verdict() const;
    // Every seat's name, colour and points in sentences, the own seat
    // marked, for a screen reader.
    QString summary() const;

private:
    struct Seat {
        quint32 roundPoints = 0;
        quint32 gamePoints = 0;
        QString name;
    };

    int ownSeat() const;
    static QString defaultName(int seat);
    // "%1, red: %2 points this round, %3 in the game." for the seat's colour.
    static QString seatSummary(int seat);

    QList<Seat> seats;
    Color ownColor = Color::None;
    bool named = false;
};

#endif // SCOREMODEL_H
