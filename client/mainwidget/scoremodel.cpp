// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoremodel.h"

#include "net/playername.h"

#include <QCoreApplication>

#include <algorithm>

void ScoreModel::reset(int seatCount, Color own)
{
    seats = QList<Seat>();
    for (int seat = 0; seat < seatCount; ++seat)
        seats.append(Seat());
    ownColor = own;
    named = false;
    roundOpen = false;
}

void ScoreModel::update(const ProtoBuf::MapUpdate &message)
{
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (seat < message.round_points_size())
            seats[seat].roundPoints = message.round_points(seat);
        if (seat < message.game_points_size())
            seats[seat].gamePoints = message.game_points(seat);
    }
    // A new round carries the totals of the one before: the round that
    // ended is credited with them, and the new round counts from them.
    if (message.eating_order_size() > 0 || !roundOpen) {
        if (roundOpen)
            finishRound();
        for (Seat &seat : seats)
            seat.roundStartPoints = seat.gamePoints;
        roundOpen = true;
    }
    if (message.names_size() == 0)
        return;
    named = true;
    for (int seat = 0; seat < seats.size(); ++seat) {
        // What the server sent is kept as plain text, never as markup.
        seats[seat].name
            = seat < message.names_size() ? cleanPlayerName(QString::fromStdString(message.names(seat))) : QString();
    }
}

int ScoreModel::seatCount() const
{
    return seats.size();
}

quint32 ScoreModel::roundPoints(int seat) const
{
    return seats.at(seat).roundPoints;
}

quint32 ScoreModel::gamePoints(int seat) const
{
    return seats.at(seat).gamePoints;
}

QString ScoreModel::name(int seat) const
{
    const QString &given = seats.at(seat).name;
    return given.isEmpty() ? defaultName(seat) : given;
}

bool ScoreModel::hasNames() const
{
    return named;
}

int ScoreModel::roundsWon(int seat) const
{
    // The last round ends with the game, without a round after it: what
    // it gained so far counts.
    int won = seats.at(seat).roundsWon;
    const quint32 best = bestRoundGain();
    if (best > 0 && roundGain(seat) == best)
        ++won;
    return won;
}

QList<ScoreModel::Placing> ScoreModel::placings() const
{
    QList<Placing> list;
    for (int seat = 0; seat < seats.size(); ++seat) {
        Placing placing;
        placing.seat = seat;
        placing.place = 1;
        for (const Seat &other : seats) {
            if (other.gamePoints > seats.at(seat).gamePoints)
                ++placing.place;
        }
        list.append(placing);
    }
    std::stable_sort(list.begin(), list.end(), [](const Placing &a, const Placing &b) { return a.place < b.place; });
    return list;
}

void ScoreModel::finishRound()
{
    const quint32 best = bestRoundGain();
    if (best == 0)
        return;
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (roundGain(seat) == best)
            ++seats[seat].roundsWon;
    }
}

quint32 ScoreModel::roundGain(int seat) const
{
    const Seat &entry = seats.at(seat);
    // A server that begins a new game lowers the totals: nothing gained.
    return entry.gamePoints > entry.roundStartPoints ? entry.gamePoints - entry.roundStartPoints : 0;
}

quint32 ScoreModel::bestRoundGain() const
{
    quint32 best = 0;
    for (int seat = 0; seat < seats.size(); ++seat)
        best = qMax(best, roundGain(seat));
    return best;
}

bool ScoreModel::isWinner() const
{
    const int own = ownSeat();
    if (own < 0)
        return false;
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (seat != own && seats.at(seat).gamePoints > seats.at(own).gamePoints)
            return false;
    }
    return true;
}

QString ScoreModel::verdict() const
{
    if (ownSeat() >= 0) {
        if (isWinner())
            return QCoreApplication::translate("ScoreModel", "You won!");
        if (!named)
            return QCoreApplication::translate("ScoreModel", "You lost!");
    }
    quint32 best = 0;
    for (const Seat &seat : seats)
        best = qMax(best, seat.gamePoints);
    QStringList winners;
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (seats.at(seat).gamePoints == best)
            winners << name(seat);
    }
    return QCoreApplication::translate("ScoreModel", "%1 won!")
        .arg(winners.join(QCoreApplication::translate("ScoreModel", " and ")));
}

QString ScoreModel::summary() const
{
    const int own = ownSeat();
    QStringList sentences;
    for (int seat = 0; seat < seats.size(); ++seat) {
        const QString who
            = seat == own ? QCoreApplication::translate("ScoreModel", "%1 (you)").arg(name(seat)) : name(seat);
        // One arg() for all three: a name may hold a "%2" of its own.
        sentences << seatSummary(seat).arg(who, QString::number(roundPoints(seat)), QString::number(gamePoints(seat)));
    }
    return sentences.join(QLatin1Char(' '));
}

int ScoreModel::ownSeat() const
{
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (playerColors[seat] == ownColor)
            return seat;
    }
    return -1;
}

QString ScoreModel::seatSummary(int seat)
{
    switch (playerColors[seat]) {
    case Color::Red:
        return QCoreApplication::translate("ScoreModel", "%1, red: %2 points this round, %3 in the game.");
    case Color::Blue:
        return QCoreApplication::translate("ScoreModel", "%1, blue: %2 points this round, %3 in the game.");
    case Color::Green:
        return QCoreApplication::translate("ScoreModel", "%1, green: %2 points this round, %3 in the game.");
    default:
        return QCoreApplication::translate("ScoreModel", "%1, yellow: %2 points this round, %3 in the game.");
    }
}

QString ScoreModel::defaultName(int seat)
{
    return QCoreApplication::translate("ScoreModel", "Player %1").arg(seat + 1);
}
