// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOBBYVIEW_H
#define LOBBYVIEW_H

#include "chompo.pb.h"

#include <QFrame>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

// The waiting game as the server tells it: every seat with its figure and
// who sits there, the address others join at, and for the player who
// started the game "Start Now" and the bots' level.
class LobbyView : public QFrame
{
    Q_OBJECT

public:
    explicit LobbyView(QWidget *parent = nullptr);

    // Empty hides the address line.
    void setJoinAddress(const QString &address);
    void setStarter(bool starter);
    // The seats of a lobby update; ownSeat is this client's, -1 for none.
    // The partner is the second player at this computer, -1 for none.
    void showSeats(const ProtoBuf::MapUpdate &update, int ownSeat, int partnerSeat = -1);

signals:
    void startNowRequested();
    void botLevelChosen(const QString &level);

private:
    QGridLayout *seats;
    QList<QLabel *> seatLabels;
    QLabel *address;
    QPushButton *startNow;
    QComboBox *botLevel;
    QLabel *botLevelLabel;
};

#endif // LOBBYVIEW_H
