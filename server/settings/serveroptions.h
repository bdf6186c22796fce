// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVEROPTIONS_H
#define SERVEROPTIONS_H

#include "serversettings.h"

#include <QStringList>

// A day at most: a seat kept longer is a seat given up.
constexpr unsigned MaxRejoinSeconds = 86400;
// Each spectator costs one more send per tick.
constexpr unsigned MaxSpectators = 64;

// "<host name>'s game", cut to what a directory takes.
QString defaultGameName();

// What the command line asked for.
enum class OptionsOutcome {
    Run,
    // The usage has been printed.
    HelpShown,
    // The first invalid option has been reported.
    Invalid
};

// Reads the program's arguments, its own path first, into the settings,
// which hold the defaults on entry; program names the program in the usage.
// The options are checked in a fixed order and the first invalid one is
// reported; the settings are then partly read.
OptionsOutcome readServerOptions(const QString &program, const QStringList &arguments, ServerSettings *settings);

#endif // SERVEROPTIONS_H
