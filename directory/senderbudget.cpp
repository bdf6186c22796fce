// SPDX-License-Identifier: GPL-3.0-or-later
#include "senderbudget.h"

#include "clock.h"

namespace {
constexpr qint64 WindowMsec = 1000;
constexpr int MaxSendersKept = 65536;
}

SenderBudget::SenderBudget(const Clock &time, int allowance)
    : clock(time)
    , packetsPerSecond(allowance)
{
}

bool SenderBudget::admit(const QHostAddress &sender)
{
    const qint64 now = clock.now();
    forgetOldSenders(now);
    auto found = senders.find(sender);
    if (found == senders.end()) {
        if (senders.size() >= MaxSendersKept)
            return false;
        found = senders.insert(sender, Window{now, 0});
    }
    Window &window = found.value();
    if (now - window.start >= WindowMsec)
        window = Window{now, 0};
    if (window.packets >= packetsPerSecond)
        return false;
    ++window.packets;
    return true;
}

void SenderBudget::forgetOldSenders(qint64 now)
{
    if (senders.size() < MaxSendersKept)
        return;
    for (auto entry = senders.begin(); entry != senders.end();) {
        if (now - entry.value().start >= WindowMsec)
            entry = senders.erase(entry);
        else
            ++entry;
    }
}
