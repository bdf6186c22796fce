// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAKEGAME_H
#define FAKEGAME_H

#include "directory.pb.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

// A game server as the directory sees it: one UDP socket that registers and
// leaves, and answers the directory's challenges on its game port while told
// to. No ENet behind it.
class FakeGame : public QObject
{
    Q_OBJECT

public:
    explicit FakeGame(const QHostAddress &address, QObject *parent = nullptr);

    quint16 port() const;
    QHostAddress address() const;
    void setAnswering(bool answers);

    // Sends the registration (again) to the directory, naming this game's
    // port unless told another one.
    void registerWith(const QHostAddress &directory, quint16 directoryPort, const QString &name, quint16 namedPort = 0);
    void leave(const QHostAddress &directory, quint16 directoryPort);
    // Sends raw bytes from the game's socket.
    void send(const QByteArray &datagram, const QHostAddress &to, quint16 toPort);

    // Every challenge received so far.
    QList<QByteArray> challenges;

private:
    void readPending();

    QUdpSocket socket;
    bool answering = true;
};

#endif // FAKEGAME_H
