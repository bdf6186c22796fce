// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISCOVERYRESPONDER_H
#define DISCOVERYRESPONDER_H

#include "chompo.pb.h"
#include "clock.h"
#include "discoverybudget.h"
#include "sharedfacts.h"

#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

class QHostAddress;

// Tells whoever probes the discovery port about the game: its port, seats,
// players, rounds and state. Each sender gets a few answers a second and
// all senders together a bounded number; anything that is no probe is
// dropped without a word. It reads on the game's thread, so its reading is
// bounded: a few datagrams per wake of the event loop, and per tick a
// bounded number and time; what a flood sends beyond that stays unread
// until the next tick and is dropped by the system, which costs the game
// nothing.
class DiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    static constexpr int DatagramsPerWake = 64;
    static constexpr qint64 PeriodMsec = SharedFacts::TickMsec;
    static constexpr int DatagramsPerPeriod = 1024;
    // A twenty-fifth of the tick.
    static constexpr qint64 ReadNsecPerPeriod = 10 * 1000 * 1000;

    using GameState = std::function<ProtoBuf::DiscoveryAnswer()>;

    explicit DiscoveryResponder(GameState gameState, QObject *parent = nullptr);
    // Budgets by the given clock instead of a steady one of its own.
    DiscoveryResponder(GameState gameState, const Clock *time, QObject *parent = nullptr);

    // False when the port cannot be bound; the reason is in errorString().
    bool open(const QHostAddress &address, quint16 port);
    QString errorString() const;

    // Answers what this wake's and this tick's budget allow of the probes
    // received so far. Runs by itself while the event loop runs; call it
    // where the event loop cannot.
    void answerPending();

private:
    void startPeriodIfDue(qint64 now);
    bool periodSpent() const;

    GameState state;
    SteadyClock steadyClock;
    const Clock *clock;
    QUdpSocket socket;
    // Reading stopped for the rest of the tick starts again here.
    QTimer resumeTimer;
    DiscoveryBudget budget;
    qint64 periodStart = 0;
    bool periodStarted = false;
    int periodDatagrams = 0;
    qint64 periodNsecs = 0;
};

#endif // DISCOVERYRESPONDER_H
