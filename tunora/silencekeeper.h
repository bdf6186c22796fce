// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SILENCEKEEPER_H
#define SILENCEKEEPER_H

#include "processstreams.h"

#include <QList>
#include <QObject>

class Tunora;

// Silences the whole game at the sound server when every player of the
// plug-in is muted (the game's mute) or has been paused or stopped (leaving
// a game): then it is heard at once, whatever the back ends still hold.
// While the game is muted this way the players' own volumes stay as they
// were, so that unmuting is heard at once too and a loop muted on its own
// (the ambient music) stays silent.
class SilenceKeeper : public QObject
{
    Q_OBJECT

public:
    // The one keeper of the plug-in, shared by all its players.
    static SilenceKeeper *instance();

    SilenceKeeper();

    // Follows the player until it is destroyed.
    void add(Tunora *player);
    // A player's mute or play state changed. The decision comes in the next
    // turn of the event loop, after the whole round of calls: the host mutes
    // or stops its players one by one.
    void reconsider();
    // A player was halted: when that leaves every player halted, the game
    // is silenced now; otherwise as reconsider().
    void halted();
    // Whether the game is muted at the server, the volumes left alone.
    bool holdsVolumes() const;

private slots:
    void decide();
    void remove(QObject *player);

private:
    QList<Tunora *> players;
    bool scheduled = false;
    ProcessStreams streams;
    bool silenced = false;
    bool holding = false;
};

#endif // SILENCEKEEPER_H
