// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DIRECTORYANNOUNCER_H
#define DIRECTORYANNOUNCER_H

#include "chompo.pb.h"
#include "clock.h"
#include "directory.pb.h"
#include "discoverybudget.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTimer>

#include <enet/enet.h>

#include <functional>

// Lists the game with the game directories it is given. It registers from
// the game's own socket when the game opens and every DirectoryRenewalMsec,
// answers the directories' challenges on the game port before ENet reads
// them, and takes the game off the lists when it ends. On the game port it
// also answers the discovery probes of players who found the game in a list
// and measure their ping to it. Neither answer is larger than what it
// answers; a challenge is answered only when it comes from a directory the
// game announces to, a few a second, and probes share the discovery port's
// budget rules.
class DirectoryAnnouncer : public QObject
{
    Q_OBJECT

public:
    using Target = QPair<QHostAddress, quint16>;
    using GameState = std::function<ProtoBuf::DiscoveryAnswer()>;

    // Each directory's answers a second; it needs one for each registration.
    static constexpr int ChallengeAnswersPerSecond = 4;

    // directories as --announce takes them; an empty name is the host's.
    DirectoryAnnouncer(const QStringList &directories, const QString &name, GameState gameState,
                       QObject *parent = nullptr);
    // Budgets by the given clock instead of a steady one of its own.
    DirectoryAnnouncer(const QStringList &directories, const QString &name, GameState gameState, const Clock *time,
                       QObject *parent = nullptr);
    ~DirectoryAnnouncer() override;

    // Announces the game that host serves and answers on its socket, until
    // leave().
    void start(ENetHost *host);
    // Takes the game off every list; the announcer sends nothing after it.
    void leave();

    // The directories whose addresses are known so far.
    QList<Target> directories() const;
    // Registers with every known directory now, which challenges the game
    // again.
    void renew();

    // For the host's intercept: whether the datagram the host has just
    // received is a challenge or a probe, which the announcer then answered
    // if it should; ENet must skip it. False for every other datagram, and
    // for a host that announces nothing.
    static bool intercepts(ENetHost *host);

signals:
    // A directory's challenge reached the game: the directory can list it.
    void challengeAnswered();

private:
    bool handle(ENetHost *host);
    bool answersChallengeFrom(const Target &sender);
    void answerProbe(ENetHost *host, const Target &sender);
    void registerWith(const Target &directory);
    ProtoBuf::DirectoryRegistration registration() const;
    void send(const Target &to, const QByteArray &datagram);

    QStringList given;
    QString gameName;
    GameState state;
    SteadyClock steadyClock;
    const Clock *clock;
    ENetHost *served = nullptr;
    QList<Target> targets;
    QTimer renewal;
    // Each directory's answers in the second that began at the time noted.
    struct ChallengeBudget {
        qint64 secondStart = 0;
        int spent = 0;
        bool confirmed = false;
    };
    QHash<Target, ChallengeBudget> challengeBudgets;
    DiscoveryBudget probeBudget;
};

#endif // DIRECTORYANNOUNCER_H
