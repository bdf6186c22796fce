// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REJOINREGISTRY_H
#define REJOINREGISTRY_H

#include "model/color.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The rejoin tokens of the seats. Every seated player gets a fresh secret
// token; when its connection drops, the token stays good for the window, so
// the player can take the seat back. Times are milliseconds of one clock
// chosen by the caller.
class RejoinRegistry
{
public:
    // Token length in bytes: 128 bits from the system's cryptographic source.
    static constexpr int TokenSize = 16;

    // A window of 0 turns rejoining off: no token is issued.
    void setWindow(qint64 window);
    qint64 window() const;
    bool isEnabled() const;

    // A fresh token for the seat of color, replacing its earlier one.
    // Empty when rejoining is off.
    QByteArray issue(Color color);
    // The seat's player has gone: its token stays good until now + window.
    // False when the seat has no token, so nobody can take it back.
    bool release(Color color, qint64 now);
    // The seat's token is no good any more.
    void revoke(Color color);
    // The colour of the seat whose token this is, or None for an unknown or
    // expired token. A seat's token is used up by its claim, even when its
    // old connection still stands.
    Color claim(const QByteArray &token, qint64 now);
    // Forgets the tokens of released seats whose window has closed and
    // returns those seats' colours.
    QList<Color> expire(qint64 now);
    // Whether a released seat may still be taken back.
    bool awaitsRejoin() const;

private:
    struct Entry {
        QByteArray token;
        // When the seat's player went, -1 while it plays.
        qint64 releasedAt = -1;
    };

    bool isExpired(const Entry &entry, qint64 now) const;
    // Compares every byte whatever the first difference, so the time taken
    // tells a guesser nothing about how close it came.
    static bool sameToken(const QByteArray &a, const QByteArray &b);

    QMap<Color, Entry> entries;
    qint64 windowLength = 0;
};

#endif // REJOINREGISTRY_H
