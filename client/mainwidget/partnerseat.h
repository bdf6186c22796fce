// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARTNERSEAT_H
#define PARTNERSEAT_H

#include "model/color.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class Clock;
class GameSession;
class QTimer;

// The second player at this computer: a connection of its own to the
// game's server, so that the server seats, names and steers it like any
// other player, and it takes its seat back on its own after a lost
// connection. The game on screen comes through the first player's
// connection; this one's updates are only taken off the wire.
class PartnerSeat : public QObject
{
    Q_OBJECT

public:
    PartnerSeat(const Clock &clock, const QString &name, QObject *parent = nullptr);

    // Joins the game of this server, or takes back the seat of token there.
    void open(const QString &srv, uint port);
    void restoreSeat(const QString &srv, uint port, const QByteArray &token);
    // Ends the connection and the tries to rejoin.
    void leave();

    // The figure's colour, None until the server seated the player.
    Color color() const;
    bool isConnected() const;
    // Sends a direction code to the server; 0 changes nothing.
    void steer(quint32 direction);

    // The session's seat, for the rejoin after a restart.
    QString seatServer() const;
    uint seatPort() const;
    QByteArray seatToken() const;
    uint seatHoldSeconds() const;

signals:
    // The server seated the player, at first or again after a rejoin.
    void seated(Color color);

private:
    void follow();

    GameSession *session;
    QTimer *timer;
    QString playerName;
    Color own = Color::None;
};

#endif // PARTNERSEAT_H
