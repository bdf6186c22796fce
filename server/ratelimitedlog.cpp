// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratelimitedlog.h"

#include <QtGlobal>

void RateLimitedLog::warn(const QString &message, qint64 now)
{
    flush(now);
    if (intervalStart < 0) {
        intervalStart = now;
        written = 0;
    }
    if (written < Burst) {
        ++written;
        qWarning("%s", qPrintable(message));
        return;
    }
    ++heldBack;
    lastHeldBack = message;
}

void RateLimitedLog::flush(qint64 now)
{
    if (intervalStart < 0 || now - intervalStart < Interval)
        return;
    if (heldBack == 0) {
        intervalStart = -1;
        return;
    }
    writeSummary(now);
    intervalStart = now;
}

void RateLimitedLog::finish(qint64 now)
{
    if (heldBack > 0)
        writeSummary(now);
    intervalStart = -1;
}

void RateLimitedLog::writeSummary(qint64 now)
{
    const qint64 seconds = qMax<qint64>(1, (now - intervalStart + 500) / 1000);
    qWarning("%s (%d more like it in the last %lld s)", qPrintable(lastHeldBack), heldBack,
             static_cast<long long>(seconds));
    heldBack = 0;
}
