// SPDX-License-Identifier: GPL-3.0-or-later
#include "tickschedule.h"

TickSchedule::TickSchedule(qint64 tickLength)
    : length(tickLength)
{
}

void TickSchedule::restart()
{
    scheduled = 0;
}

qint64 TickSchedule::delayToNext(qint64 now)
{
    ++scheduled;
    if (scheduled * length < now)
        scheduled = now / length + 1;
    return scheduled * length - now;
}
