// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SENDERBUDGET_H
#define SENDERBUDGET_H

#include <QHash>
#include <QHostAddress>

class Clock;

// Lets each source address send a few packets a second; the rest are not
// looked at. Addresses whose second has passed are forgotten once the table
// grows, so a flood from many addresses cannot fill the memory; while the
// table is full of live ones, new addresses are refused.
class SenderBudget
{
public:
    SenderBudget(const Clock &time, int allowance);

    // Takes one packet of the sender's budget; false when it is spent.
    bool admit(const QHostAddress &sender);

private:
    struct Window {
        qint64 start = 0;
        int packets = 0;
    };
    void forgetOldSenders(qint64 now);

    const Clock &clock;
    const int packetsPerSecond;
    QHash<QHostAddress, Window> senders;
};

#endif // SENDERBUDGET_H
