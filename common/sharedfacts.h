// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SHAREDFACTS_H
#define SHAREDFACTS_H

#include <QtGlobal>

// What the server and the client rely on without ever telling each other.
namespace SharedFacts {

// The port a server listens on unless told otherwise, and the one the
// client offers first.
constexpr quint16 DefaultPort = 7321;

// The server's game advances in ticks of this length, one update each.
constexpr int TickMsec = 250;

// The round-start sound; the server times its opening pause by its length.
constexpr int RoundStartSoundMsec = 4310;
// The server's silent sounds (its round timers) last this much longer than
// the sounds themselves.
constexpr int ServerSoundExtraMsec = 250;
// From the update that starts a round to the first move of the figures,
// in the server and, mirrored, in the client.
constexpr int OpeningPauseMsec = RoundStartSoundMsec + ServerSoundExtraMsec;

} // namespace SharedFacts

#endif // SHAREDFACTS_H
