// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_RECORDEDCOUNTDOWNS_H
#define CHOMPO_NET_RECORDEDCOUNTDOWNS_H

#include "chompo.pb.h"

#include <QList>
#include <QPair>
#include <QVector>
#include <QtGlobal>

// The block countdowns of a recorded game (MapUpdate's coming_colors and
// fading_colors), told again from the updates every player got. A recording
// holds the updates without countdowns, but every block's colouring and its
// end are in the updates that follow, and the header names how long a
// colouring was announced: what a client that reads countdowns was told
// with each update can be read off the rest of the game.
//
// Two things a later update cannot tell: the colourings still announced when
// the recording ends, and a block whose end waits for the figure standing in
// it, which the server counts as due in the next update until the figure has
// left. Such a block fades over the updates it really had left instead.
class RecordedCountdowns
{
public:
    // ticks as RecordingHeader.block_warning_ticks holds them.
    explicit RecordedCountdowns(quint32 ticks);

    // The next update of the game, in the order sent. playing: the round's
    // opening pause ended before it.
    void add(const ProtoBuf::MapUpdate &update, bool playing);
    // The countdowns told with each update added, in the same order: none
    // with an update of a pause, which shows the maze standing still.
    QList<ProtoBuf::MapUpdate> countdowns() const;

private:
    // What the countdowns need of an update: its blocks' words as (cell,
    // colour bits), and whether it moves anything at all.
    struct Added {
        QVector<QPair<int, quint32>> blocks;
        bool opens;
        bool playing;
        bool still;
    };
    // A block that takes a colour (coming) or turns plain (fading) in the
    // update of play numbered due.
    struct Change {
        int cell;
        quint32 color;
        int due;
    };

    quint32 warningTicks;
    QList<Added> updates;
};

#endif // CHOMPO_NET_RECORDEDCOUNTDOWNS_H
