// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEVERIFIER_H
#define GAMEVERIFIER_H

class QString;

namespace GameVerifier {

// The exit statuses of a verification.
enum Status {
    Verified = 0,
    Differs = 1,
    CutShort = 2
};

// Plays the recorded game again from its seed and inputs on a fresh
// server, without network or timers, and compares every update with the
// recorded bytes. Prints the final scores and "verified", or the first
// tick, cell and field that differ, or how far a cut-off recording held.
Status verify(const QString &path);

} // namespace GameVerifier

#endif // GAMEVERIFIER_H
