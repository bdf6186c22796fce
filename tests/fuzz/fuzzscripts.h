// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FUZZSCRIPTS_H
#define FUZZSCRIPTS_H

#include <cstdint>

// The actions of the harnesses' scripts, shared with the seed recorder.
// An action byte is action + ActionCount * player for the server's script
// and just the action for the client's.

// fuzz_server: Key takes a choice byte (below 200 one of the five key codes,
// else the byte itself), Garbage a length byte and that many bytes, Flood a
// choice byte and a count byte (four messages each).
namespace ServerScript {
enum Action : uint8_t {
    Tick,
    SoundEnds,
    Key,
    Garbage,
    Flood,
    Leave,
    Vanish,
    Connect,
    ActionCount
};
}

// fuzz_client: the script starts with the Init as a length byte and that
// many bytes, and so does Reconnect. RawUpdate takes a two-byte length
// (low byte first) and the bytes; GridUpdate a shape byte and runs of
// (count - 1, low byte, high byte) of cell words, then the scores and
// the eating order the shape asks for; KeyPress and KeyRelease a key byte.
namespace ClientScript {
enum Action : uint8_t {
    RawUpdate,
    GridUpdate,
    Poll,
    PauseEnds,
    KeyPress,
    KeyRelease,
    ServerLeaves,
    PlayerLeaves,
    Reconnect,
    ActionCount
};
}

// fuzz_seats: an action byte is action + ActionCount * machine. FirstMessage
// takes a kind byte (kind % 4: no token, the machine's own token, the token
// of machine kind / 4, or a length byte and that many bytes as the
// message), Wait a byte of tenths of a second.
namespace SeatScript {
enum Action : uint8_t {
    ConnectPlain,
    ConnectAnnounced,
    FirstMessage,
    Leave,
    Vanish,
    Tick,
    Wait,
    ActionCount
};
}

#endif // FUZZSCRIPTS_H
