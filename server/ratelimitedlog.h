// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RATELIMITEDLOG_H
#define RATELIMITEDLOG_H

#include <QString>

// Warnings about one subject (one peer, say) that cannot flood the log: the
// first Burst warnings are written at once, later ones are counted and
// written as one summary line per Interval. After an interval without a
// warning the log starts afresh.
class RateLimitedLog
{
public:
    static constexpr int Burst = 5;
    static constexpr qint64 Interval = 10000;

    // Times are milliseconds of a monotonic clock.
    void warn(const QString &message, qint64 now);
    // Writes the summary of an interval that has ended, if it held any.
    void flush(qint64 now);
    // Writes what is still held back at once, for a subject that goes away.
    void finish(qint64 now);

private:
    void writeSummary(qint64 now);

    // Start of the current interval, or -1 while the log is quiet.
    qint64 intervalStart = -1;
    int written = 0;
    int heldBack = 0;
    QString lastHeldBack;
};

#endif // RATELIMITEDLOG_H
