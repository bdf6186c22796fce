// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONSOLE_H
#define CONSOLE_H

class QString;

// Writes one progress line to standard output and flushes it at once, so a
// watching process sees every line as it happens.
void printLine(const QString &line);
// Progress lines are shown unless turned off, as a replay of a game does.
void setProgressLinesShown(bool shown);

#endif // CONSOLE_H
