#ifndef PEERRATELIMITER_H
#define PEERRATELIMITER_H

#include <QtGlobal>

// Decides, message by message, what becomes of one peer's traffic. A person
// steering a figure sends a few messages a second, so in every second the
// first MessagesPerSecond messages are handled and the rest dropped. A second
// in which messages were dropped, or in which every handled message was
// invalid, counts against the peer; a second without either counts in its
// favour. Once AbusiveSecondsLimit seconds count against it, the peer is to
// be cut off.
class PeerRateLimiter
{
public:
    static constexpr int MessagesPerSecond = 40;
    static constexpr int AbusiveSecondsLimit = 3;

    enum class Verdict { Handle, Drop, CutOff };
    enum class Abuse { None, Flooding, Garbage };

    // A message arrived at now, in milliseconds of a monotonic clock. Once
    // CutOff has been returned, every later message gets CutOff too.
    Verdict admit(qint64 now);
    // The message last handled did not parse.
    void reportInvalid();
    // What the last second that counted against the peer was made of.
    Abuse abuse() const;

private:
    // Judges the seconds that have passed before now and starts the current one.
    void closeSeconds(qint64 now);

    qint64 secondStart = -1;
    int handled = 0;
    int invalid = 0;
    int dropped = 0;
    int abusiveSeconds = 0;
    Abuse lastAbuse = Abuse::None;
};

#endif // PEERRATELIMITER_H
