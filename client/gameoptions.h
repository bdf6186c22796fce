// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMEOPTIONS_H
#define GAMEOPTIONS_H

#include <QStringList>

class QSettings;

// A game the player hosts from the window, as chosen in the New Game dialog.
struct GameOptions {
    int seats = 4;
    int bots = 3;
    // 0 plays until the players leave.
    int rounds = 3;
    bool coloredBlocks = true;
    // Lets other machines join and find the game; otherwise it listens on
    // this machine only.
    bool shared = false;
    // With shared, has the home router forward the game port and lists the
    // game with the directories.
    bool internet = false;
    // The game directories a game open to the internet is listed with, as
    // the settings name them; not kept with the choices.
    QStringList directories;
    // Players at this computer, each with a seat: 1 or 2.
    int localPlayers = 1;
    // The second one's name; empty leaves it to the server.
    QString partnerName;

    // The server's command line for a game on port.
    QStringList serverArguments(quint16 port) const;

    // The last choices, kept in the user settings.
    static GameOptions load(const QSettings &settings);
    void save(QSettings &settings) const;
};

#endif // GAMEOPTIONS_H
