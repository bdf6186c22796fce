// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TICKSCHEDULE_H
#define TICKSCHEDULE_H

#include <QtGlobal>

// When the ticks of a round are due: tick n is due n tick lengths after the
// round's grid began, whatever the work of each tick and the lateness of the
// timer, so that late shots do not add up. After a stall the slots already
// past are skipped rather than run in a burst.
class TickSchedule
{
public:
    explicit TickSchedule(qint64 tickLength);

    // A new grid, begun at time 0.
    void restart();
    // A tick is run at now, in milliseconds since the grid began: how long
    // from now the next one is due.
    qint64 delayToNext(qint64 now);

private:
    qint64 length;
    qint64 scheduled = 0;
};

#endif // TICKSCHEDULE_H
