// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef INTERNETOUTCOME_H
#define INTERNETOUTCOME_H

#include <QByteArray>
#include <QString>

// What a line of the server started with "…and on the internet" tells the
// player: whether players on the internet reach the game, at which address,
// or why not. Empty for every other line.
QString internetOutcomeText(const QByteArray &line);

#endif // INTERNETOUTCOME_H
