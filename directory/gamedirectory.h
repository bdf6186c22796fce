// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEDIRECTORY_H
#define GAMEDIRECTORY_H

#include "directory.pb.h"
#include "net/directory.h"
#include "senderbudget.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUdpSocket>
#include <QVector>

class Clock;
class QNetworkDatagram;

// The list of running public games on one UDP port. A game registers, the
// directory challenges the game's port at the address the registration came
// from, and only a game that answers from there is listed; a listed game
// stays as long as it renews within DirectoryEntryLifetimeMsec. No answer is
// larger than the packet it answers, each address has a small budget of
// packets a second and a few games at most, and packets that make no sense
// are dropped without a word and counted.
class GameDirectory : public QObject
{
    Q_OBJECT

public:
    static constexpr int PacketsPerAddressAndSecond = 20;
    static constexpr int GamesPerAddress = 8;
    static constexpr int MaxGames = 100000;
    // A challenge not answered by then is given up.
    static constexpr qint64 ChallengeTimeoutMsec = 10000;
    static constexpr int MaxPageSize = 100;
    static constexpr int MaxNameBytes = MaxDirectoryNameBytes;

    struct Counters {
        quint64 received = 0;
        quint64 overBudget = 0;
        quint64 oversized = 0;
        quint64 unparsable = 0;
        quint64 wrongVersion = 0;
        // Parsed, but unusable: no request in it, no game port, a name too
        // long, too small for its answer.
        quint64 invalid = 0;
        // Registrations of a new game from an address that has its games
        // already, or while the directory is full.
        quint64 overCap = 0;
        quint64 challengesSent = 0;
        quint64 answersMatched = 0;
        quint64 answersUnmatched = 0;
        quint64 challengesTimedOut = 0;
        quint64 gamesListed = 0;
        quint64 gamesLeft = 0;
        quint64 gamesExpired = 0;
        quint64 pagesSent = 0;
        // Challenges and pages the system would not send (a full buffer).
        quint64 sendsFailed = 0;
    };

    explicit GameDirectory(const Clock &time, QObject *parent = nullptr);

    // False when the port cannot be bound; the reason is in errorString().
    bool open(const QHostAddress &address, quint16 port);
    QString errorString() const;
    QHostAddress localAddress() const;
    quint16 localPort() const;

    int listedCount() const;
    const Counters &counters() const;
    // The counters as one line for the log.
    QString countersLine() const;

private:
    using GameKey = QPair<QHostAddress, quint16>;
    struct Game {
        // What the list shows: the registration whose challenge was answered.
        ProtoBuf::DirectoryRegistration shown;
        // The latest registration, shown once its challenge is answered.
        ProtoBuf::DirectoryRegistration offered;
        // The outstanding challenge's, empty when none is.
        QByteArray nonce;
        qint64 challengedAt = 0;
        qint64 confirmedAt = 0;
        // A leave counts only from the port the registrations come from.
        quint16 sourcePort = 0;
        // Place in listed, -1 while not listed.
        int listedIndex = -1;
    };

    void readPending();
    void handle(const QNetworkDatagram &datagram, const QHostAddress &sender);
    void registerGame(const ProtoBuf::DirectoryRegistration &registration, const QHostAddress &sender,
                      quint16 senderPort);
    void confirm(const QByteArray &nonce, const QHostAddress &sender, quint16 senderPort);
    void leave(const ProtoBuf::DirectoryLeave &leaving, const QHostAddress &sender, quint16 senderPort);
    void answerQuery(const ProtoBuf::DirectoryQuery &query, int room, const QHostAddress &sender, quint16 senderPort);
    // Drops expired games and given-up challenges, at most once a second.
    void removeStale();
    // The game after it.
    QHash<GameKey, Game>::iterator remove(QHash<GameKey, Game>::iterator game);

    const Clock &clock;
    QUdpSocket socket;
    QTimer staleTimer;
    SenderBudget budget;
    QHash<GameKey, Game> games;
    // The listed games in page order.
    QVector<GameKey> listed;
    QHash<QHostAddress, int> gamesPerAddress;
    qint64 lastStaleCheck = 0;
    Counters counted;
};

#endif // GAMEDIRECTORY_H
