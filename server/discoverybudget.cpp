// SPDX-License-Identifier: GPL-3.0-or-later
#include "discoverybudget.h"

bool DiscoveryBudget::allows(const QHostAddress &sender, qint64 now)
{
    if (!started || now - secondStart >= SecondMsec)
        startSecond(now);
    const int answers = answered.value(sender);
    if (answers >= AnswersPerSenderAndSecond)
        return false;
    return spent < (answers == 0 ? AnswersPerSecond : RepeatAnswersUntil);
}

void DiscoveryBudget::spend(const QHostAddress &sender)
{
    ++answered[sender];
    ++spent;
}

void DiscoveryBudget::startSecond(qint64 now)
{
    started = true;
    secondStart = now;
    spent = 0;
    answered.clear();
}
