// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISCOVERYBUDGET_H
#define DISCOVERYBUDGET_H

#include <QHash>
#include <QHostAddress>
#include <QtGlobal>

// Shares out the discovery answers of each second: a few per sender and a
// bounded number in all. A sender's first answer of the second goes before
// anyone's further ones, which stop once half the second's answers are
// spent, so that many senders asking again and again cannot use up the
// answers of a player who asks once every two seconds.
class DiscoveryBudget
{
public:
    static constexpr int AnswersPerSenderAndSecond = 4;
    static constexpr int AnswersPerSecond = 200;
    static constexpr int RepeatAnswersUntil = AnswersPerSecond / 2;
    static constexpr qint64 SecondMsec = 1000;

    // Whether the sender may be answered at now (milliseconds of a
    // monotonic clock). Asked before a datagram is parsed: a sender the
    // budget refuses costs no more than this look-up.
    bool allows(const QHostAddress &sender, qint64 now);
    // An answer went to the sender, which allows() allowed just before.
    void spend(const QHostAddress &sender);

private:
    void startSecond(qint64 now);

    qint64 secondStart = 0;
    bool started = false;
    int spent = 0;
    // Only senders that got an answer this second, so at most AnswersPerSecond.
    QHash<QHostAddress, int> answered;
};

#endif // DISCOVERYBUDGET_H
