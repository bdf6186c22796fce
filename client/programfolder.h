// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRAMFOLDER_H
#define PROGRAMFOLDER_H

#include <QString>

// The folder of the audio plug-in and of the server the client starts: the
// installed client's private folder, found relative to the executable so the
// installed tree can move; in the build tree the client's own folder.
QString programFolder();

// The server program the client starts for a game of its own.
QString serverProgramPath();

#endif // PROGRAMFOLDER_H
