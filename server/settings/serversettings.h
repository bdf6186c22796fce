// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERSETTINGS_H
#define SERVERSETTINGS_H

#include "bots/botlevel.h"
#include "model/color.h"
#include "net/discovery.h"
#include "sharedfacts.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// The announcement that --block-warnings gives a colouring, in ticks: 1.5 s,
// so that a client shows it for a second and more even when an update comes
// late.
constexpr unsigned BlockWarningTicks = 6;

// What one game is set up with: the program's options, or what a recording
// of a game says it was played with.
struct ServerSettings {
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    unsigned port = SharedFacts::DefaultPort;
    unsigned maxPlayers = static_cast<unsigned>(playerColorCount());
    // The seats played by the computer from the start: the last ones.
    unsigned bots = 0;
    BotLevel botLevel = BotLevel::Normal;
    // 0 plays until the last player leaves.
    unsigned rounds = 3;
    bool coloredBlocks = true;
    // Ticks a block's colouring is announced before the block takes it; 0
    // colours it in the tick that draws it.
    unsigned blockWarningTicks = 0;
    unsigned discoveryPort = DefaultDiscoveryPort;
    bool discoveryEnabled = true;
    // Seconds a dropped player's seat is kept for its return; 0 keeps none.
    unsigned rejoinSeconds = 60;
    unsigned maxSpectators = 8;
    // None: every game draws a new one.
    std::optional<quint64> seed;
    // Where the game is recorded; empty records nothing.
    QString recordDirectory;
    // Where the server's counts are written every 10 s; empty writes none.
    QString metricsFile;
    // The recording to check instead of playing; empty plays a live game.
    QString verifyFile;
    // The secret of the client that started the server comes as the first
    // line of standard input: with it that client may start the game early.
    bool starterSecretOnStdin = false;
    // The game directories the game is listed with, "HOST[:PORT]" each.
    QStringList directories;
    // The game's name in the directories' lists; empty names it after the host.
    QString gameName;
    // Has the home router forward the game port through UPnP IGD.
    bool upnp = false;
};

#endif // SERVERSETTINGS_H
