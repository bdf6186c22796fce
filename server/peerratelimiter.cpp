// SPDX-License-Identifier: GPL-3.0-or-later
#include "peerratelimiter.h"

#include <algorithm>

namespace {
constexpr qint64 Second = 1000;
}

PeerRateLimiter::Verdict PeerRateLimiter::admit(qint64 now, int bytes)
{
    closeSeconds(now);
    if (abusiveSeconds >= AbusiveSecondsLimit)
        return Verdict::CutOff;
    if (handled >= MessagesPerSecond || handledBytes + bytes > BytesPerSecond) {
        ++dropped;
        return Verdict::Drop;
    }
    ++handled;
    handledBytes += bytes;
    return Verdict::Handle;
}

void PeerRateLimiter::reportInvalid()
{
    ++invalid;
}

void PeerRateLimiter::reportOverflow()
{
    abusiveSeconds = AbusiveSecondsLimit;
    lastAbuse = Abuse::Flooding;
}

PeerRateLimiter::Abuse PeerRateLimiter::abuse() const
{
    return lastAbuse;
}

void PeerRateLimiter::closeSeconds(qint64 now)
{
    if (secondStart < 0)
        secondStart = now;
    const qint64 passed = (now - secondStart) / Second;
    if (passed <= 0 || abusiveSeconds >= AbusiveSecondsLimit)
        return;

    Abuse abuse = Abuse::None;
    if (dropped > 0)
        abuse = Abuse::Flooding;
    else if (invalid > 0 && invalid == handled)
        abuse = Abuse::Garbage;
    if (abuse != Abuse::None) {
        ++abusiveSeconds;
        lastAbuse = abuse;
    } else {
        abusiveSeconds = std::max(0, abusiveSeconds - 1);
    }
    // The seconds after it passed without a message: each is a good one.
    if (abusiveSeconds < AbusiveSecondsLimit)
        abusiveSeconds = static_cast<int>(std::max<qint64>(0, abusiveSeconds - (passed - 1)));

    secondStart += passed * Second;
    handled = 0;
    handledBytes = 0;
    invalid = 0;
    dropped = 0;
}
