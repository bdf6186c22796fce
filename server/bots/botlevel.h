// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BOTLEVEL_H
#define BOTLEVEL_H

#include <QString>

// How well the server's bots play. Normal is the game's own bot; easy
// notices less, later, and blunders now and then; hard plans its way
// through the maze.
enum class BotLevel {
    Easy,
    Normal,
    Hard
};

// "easy", "normal" or "hard": the name --bot-level and a recording use.
QString botLevelName(BotLevel level);

// The level of one of those names; false for any other text.
bool botLevelFromName(const QString &name, BotLevel *level);

#endif // BOTLEVEL_H
