// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoremodel.h"

#include "net/playername.h"

#include <QCoreApplication>

void ScoreModel::reset(int seatCount, Color own)
{
    seats = QList<Seat>();
    for (int seat = 0; seat < seatCount; ++seat)
        seats.append(Seat());
    ownColor = own;
    named = false;
}

void ScoreModel::update(const ProtoBuf::MapUpdate &message)
{
    for (int seat = 0; seat < seats.size(); ++seat) {
        if (seat < message.round_points_size())
            seats[seat].roundPoints = message.round_points(seat);
        if (seat < message.game_points_size())
            seats[seat].gamePoints = message.game_points(seat);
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
        int best = 0;
        for (int seat = 1; seat < seats.size(); ++seat) {
            if (seats.at(seat).gamePoints > seats.at(best).gamePoints)
                best = seat;
        }
        return QCoreApplication::translate("ScoreModel", "%1 won!").arg(name(best));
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
