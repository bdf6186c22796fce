// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VIRTUALCLOCK_H
#define VIRTUALCLOCK_H

#include "clock.h"

// The one clock of a harness run. ENet's time and every QElapsedTimer of
// the code under test read it in place of the system's, so that the time
// limits of that code (handshakes, rate limits, time-outs, rejoin windows,
// the goodbye wait) pass when a harness says, never on the wall clock, and
// a script runs the same way every time. A wait for the network that
// finds nothing moves it on by the whole wait (see loopback.h).
namespace VirtualClock {

ManualClock &clock();

// Sets the clock back to where every run starts.
void reset();

} // namespace VirtualClock

#endif // VIRTUALCLOCK_H
