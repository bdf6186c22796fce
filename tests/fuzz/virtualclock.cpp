// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtualclock.h"

#include <QElapsedTimer>

#include <enet/enet.h>

namespace {

// Not 0: ENet takes a time of 0 for "not set" in places.
constexpr qint64 StartMsec = 1000;
constexpr qint64 NsecsPerMsec = 1000 * 1000;

qint64 nowNsecs()
{
    return VirtualClock::clock().now() * NsecsPerMsec;
}

} // namespace

ManualClock &VirtualClock::clock()
{
    static ManualClock virtualClock;
    return virtualClock;
}

void VirtualClock::reset()
{
    clock().set(StartMsec);
}

// These take the place of ENet's and Qt's own, which the code under test
// calls through the dynamic linker. A QElapsedTimer keeps its start in
// nanoseconds of this clock; invalidate() and isValid() stay Qt's, which
// only mark and test the start.
extern "C" enet_uint32 enet_time_get()
{
    return static_cast<enet_uint32>(VirtualClock::clock().now());
}

extern "C" void enet_time_set(enet_uint32 newTimeBase)
{
    VirtualClock::clock().set(newTimeBase);
}

void QElapsedTimer::start() noexcept
{
    t1 = nowNsecs();
    t2 = 0;
}

qint64 QElapsedTimer::restart() noexcept
{
    const qint64 now = nowNsecs();
    const qint64 passed = (now - t1) / NsecsPerMsec;
    t1 = now;
    t2 = 0;
    return passed;
}

qint64 QElapsedTimer::nsecsElapsed() const noexcept
{
    return nowNsecs() - t1;
}

qint64 QElapsedTimer::elapsed() const noexcept
{
    return nsecsElapsed() / NsecsPerMsec;
}

bool QElapsedTimer::hasExpired(qint64 timeout) const noexcept
{
    // As Qt's: a time-out of -1 never expires.
    return quint64(elapsed()) > quint64(timeout);
}

qint64 QElapsedTimer::msecsSinceReference() const noexcept
{
    return t1 / NsecsPerMsec;
}

qint64 QElapsedTimer::msecsTo(const QElapsedTimer &other) const noexcept
{
    return (other.t1 - t1) / NsecsPerMsec;
}

qint64 QElapsedTimer::secsTo(const QElapsedTimer &other) const noexcept
{
    return msecsTo(other) / 1000;
}

bool operator<(const QElapsedTimer &v1, const QElapsedTimer &v2) noexcept
{
    return v1.t1 < v2.t1;
}
