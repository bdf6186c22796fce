// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOCALSERVER_H
#define LOCALSERVER_H

#include "gameoptions.h"

#include <QObject>

class ChildProcess;

// The server program this client started for a game of its player's. It
// ends when this object stops it or goes, and with the client process
// however that ends.
class LocalServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalServer(QObject *parent = nullptr);
    ~LocalServer() override;

    // Starts the server program on a free port and waits until it takes
    // players. False, with the reason for the user in error, when the
    // program is missing or ends at once. Stops a server started before.
    bool start(const GameOptions &options, QString *error);
    // Starts the server program again for a new game with the options of
    // the last start, on the same port when that is still free, so that
    // the other players find the game where the last one was.
    bool restart(QString *error);
    void stop();

    bool isRunning() const;
    quint16 port() const;
    qint64 processId() const;
    // What proves to the running server that this client started it; it
    // reaches the server on its standard input, never on its command line.
    QByteArray starterSecret() const;

signals:
    // A game open to the internet: whether players there reach it, for the player.
    void internetOutcome(const QString &text);

private:
    enum class Outcome {
        Listening,
        PortTaken,
        Failed
    };
    bool startOn(quint16 preferred, QString *error);
    Outcome startOnce(quint16 candidate, QString *error);
    static quint16 freePort(bool shared);
    // Reads the running server's whole lines for the internet outcome.
    void readLines(const QByteArray &arrived);

    ChildProcess *process = nullptr;
    quint16 gamePort = 0;
    GameOptions lastOptions;
    quint16 lastPort = 0;
    QByteArray secret;
    // What the server printed after its last whole line.
    QByteArray partLine;
};

#endif // LOCALSERVER_H
