// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NEXTGAMEWATCH_H
#define NEXTGAMEWATCH_H

#include <QHostAddress>
#include <QObject>

class DiscoveryBrowser;
class QSettings;

// Waits for the next game on the server of a game that ended: its host
// starts one on the same port to play again. It asks only that server's
// address, on the discovery ports the settings give for it (the default
// one otherwise), and reports once that a game there takes players.
class NextGameWatch : public QObject
{
    Q_OBJECT

public:
    // Nothing is watched for a server given by name rather than address.
    NextGameWatch(const QSettings &settings, const QString &server, quint16 gamePort, QObject *parent = nullptr);

signals:
    void nextGameOpen();

private:
    void lookAtGames();

    QHostAddress address;
    quint16 port;
    DiscoveryBrowser *browser = nullptr;
};

#endif // NEXTGAMEWATCH_H
