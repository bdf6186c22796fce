// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PEERRATELIMITER_H
#define PEERRATELIMITER_H

#include <QtGlobal>

// Decides, message by message, what becomes of one peer's traffic. A person
// steering a figure sends a few small messages a second, so in every second
// the first MessagesPerSecond messages are handled as long as they hold no
// more than BytesPerSecond bytes together, and the rest dropped. A second
// in which messages were dropped, or in which every handled message was
// invalid, counts against the peer; a second without either counts in its
// favour. Once AbusiveSecondsLimit seconds count against it, the peer is to
// be cut off.
class PeerRateLimiter
{
public:
    static constexpr int MessagesPerSecond = 40;
    // Forty messages of the largest size a client sends, a name and a token in it.
    static constexpr int BytesPerSecond = 4096;
    static constexpr int AbusiveSecondsLimit = 3;

    enum class Verdict {
        Handle,
        Drop,
        CutOff
    };
    enum class Abuse {
        None,
        Flooding,
        Garbage
    };

    // A message of bytes bytes arrived at now, in milliseconds of a
    // monotonic clock. Once CutOff has been returned, every later message
    // gets CutOff too.
    Verdict admit(qint64 now, int bytes);
    // The message last handled did not parse.
    void reportInvalid();
    // More of the peer's messages waited unread than the limits let through
    // in seconds: it floods, and from now on every message gets CutOff.
    void reportOverflow();
    // What the last second that counted against the peer was made of.
    Abuse abuse() const;

private:
    // Judges the seconds that have passed before now and starts the current one.
    void closeSeconds(qint64 now);

    qint64 secondStart = -1;
    int handled = 0;
    qint64 handledBytes = 0;
    int invalid = 0;
    int dropped = 0;
    int abusiveSeconds = 0;
    Abuse lastAbuse = Abuse::None;
};

#endif // PEERRATELIMITER_H
