// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SEATTABLE_H
#define SEATTABLE_H

#include "model/color.h"
#include "rejoinregistry.h"
#include "seatnames.h"

#include <QList>
#include <QMap>

#include <enet/enet.h>

// Who holds the seats of a game: the peers that play them, the colours the
// computer plays, the peers that watch, the seats' names and the seats kept
// for a player who may come back. Bookkeeping only: what a change tells the
// peers, the log and the recording is the server's.
class SeatTable
{
public:
    // The seats of a new game: nobody seated, the last bots of the seats
    // played by the computer.
    void open(unsigned seats, unsigned bots);

    const QMap<ENetPeer *, Color> &players() const;
    const QList<Color> &bots() const;
    const QList<ENetPeer *> &spectators() const;
    SeatNames &names();
    const SeatNames &names() const;
    RejoinRegistry &rejoins();
    const RejoinRegistry &rejoins() const;

    unsigned humans() const;
    // Whether the peer plays or watches.
    bool isPlaced(const ENetPeer *peer) const;
    // The first of the seats that neither a player nor a bot holds.
    Color freeSeat(unsigned seats) const;

    void seat(ENetPeer *peer, Color color);
    // The peer leaves its seat; the colour it played, Color::None if none.
    Color unseat(ENetPeer *peer);
    // Whoever plays the colour leaves its seat; that peer, or none.
    ENetPeer *unseat(Color color);
    // Nobody plays or watches any more.
    void clearPeers();

    // The colour is played by the computer from now on. True when its
    // player may come back for it within the rejoin window.
    bool turnIntoBot(Color color, bool keepForRejoin, qint64 now);
    // The colour's bot gives the seat back to its player; false when no
    // bot played it.
    bool giveBack(Color color);
    // A player left before the game began: the seat is free again, and its
    // token takes it back until the rejoin window closes.
    void freeUnplayed(Color color, qint64 now);
    // The computer plays every one of the seats that nobody holds; the
    // colours it took.
    QList<Color> fillWithBots(unsigned seats);
    // The colours the computer plays, as a recording or a setup names them.
    void setBots(const QList<Color> &colors);

    void addSpectator(ENetPeer *peer);
    // False when the peer did not watch.
    bool removeSpectator(ENetPeer *peer);

private:
    QMap<ENetPeer *, Color> seated;
    QList<Color> botColors;
    QList<ENetPeer *> watching;
    SeatNames seatNames;
    RejoinRegistry rejoinRegistry;
};

#endif // SEATTABLE_H
