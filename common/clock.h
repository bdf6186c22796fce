// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLOCK_H
#define CLOCK_H

#include <QElapsedTimer>
#include <QtGlobal>

// Milliseconds of a monotonic clock. The time-based rules (cut-offs, rejoin
// windows, rate limits, the ending judgement) read their time from one, so
// that a test can set it instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual qint64 now() const = 0;
};

// The real clock: milliseconds since it was made.
class SteadyClock : public Clock
{
public:
    SteadyClock() { started.start(); }
    qint64 now() const override { return started.elapsed(); }

private:
    QElapsedTimer started;
};

// A clock that moves only when told to.
class ManualClock : public Clock
{
public:
    qint64 now() const override { return current; }
    void advance(qint64 msecs) { current += msecs; }
    void set(qint64 msecs) { current = msecs; }

private:
    qint64 current = 0;
};

#endif // CLOCK_H
