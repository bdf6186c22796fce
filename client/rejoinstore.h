// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REJOINSTORE_H
#define REJOINSTORE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QSettings;

// The seats servers hold for this player, kept in the user settings so that
// the window, started again, can take one back: each server's rejoin token
// with the time until which the server keeps the seat. The token is a
// secret: it lives only in the settings file and is never written elsewhere.
class RejoinStore
{
public:
    struct Seat {
        QString server;
        uint port = 0;
        QByteArray token;
        QDateTime heldUntil;

        bool isValid() const { return !token.isEmpty(); }
    };

    // The seats of the first player at this computer live under the default
    // key; the second player's under a key of their own.
    explicit RejoinStore(QSettings &settings, const QString &key = QStringLiteral("rejoinSeats"));

    // The server keeps the seat for holdSeconds from now on at least.
    void keep(const QString &server, uint port, const QByteArray &token, uint holdSeconds, const QDateTime &now);
    void forget(const QString &server, uint port);
    // The seat held longest, or an invalid one when none is held any
    // more; the ones that have run out are forgotten.
    Seat newest(const QDateTime &now);

private:
    QSettings &settings;
    const QString seatsKey;
};

#endif // REJOINSTORE_H
