#ifndef DISCOVERYRESPONDER_H
#define DISCOVERYRESPONDER_H

#include "chompo.pb.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QUdpSocket>

#include <functional>

class QHostAddress;

// Tells whoever probes the discovery port about the game: its port, seats,
// players, rounds and state. Each sender gets a few answers a second and
// all senders together a bounded number; anything that is no probe is
// dropped without a word.
class DiscoveryResponder : public QObject
{
    Q_OBJECT

public:
    static constexpr int AnswersPerSenderAndSecond = 4;
    static constexpr int AnswersPerSecond = 200;

    using GameState = std::function<ProtoBuf::DiscoveryAnswer()>;

    DiscoveryResponder(GameState gameState, QObject *parent = nullptr);

    // False when the port cannot be bound; the reason is in errorString().
    bool open(const QHostAddress &address, quint16 port);
    QString errorString() const;

    // Answers every probe received so far. Runs by itself while the event
    // loop runs; call it where the event loop cannot.
    void answerPending();

private:
    bool admit(const QHostAddress &sender);

    struct Window
    {
        qint64 start = 0;
        int answers = 0;
    };
    // Forgets senders whose second has passed, so the table stays small.
    void forgetOldSenders(qint64 now);

    GameState state;
    QUdpSocket socket;
    QElapsedTimer clock;
    QHash<QString, Window> senders;
    Window all;
};

#endif // DISCOVERYRESPONDER_H
