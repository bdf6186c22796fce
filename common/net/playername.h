// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_PLAYERNAME_H
#define CHOMPO_NET_PLAYERNAME_H

#include <QString>
#include <QStringList>

#include <string>

// The longest name a player may have, in characters.
constexpr int MaxPlayerNameLength = 16;
// The widest name a player may have, in cells: a Latin letter takes one, a
// character of the wide East Asian scripts or an emoji two, and the few
// characters that fonts draw far wider than that as many as they fill.
constexpr int MaxPlayerNameWidth = 32;
// At most this many combining marks stay on one character.
constexpr int MaxMarksPerCharacter = 2;
// What the server looks at of a name that arrives, in bytes of UTF-8: more
// than any cleaned name needs.
constexpr int MaxReceivedNameBytes = 256;

// The name as a score box may show it: only printable characters, inner
// runs of white space as one blank, none at the ends, combining marks only
// after a character and at most MaxMarksPerCharacter on one, at most
// MaxPlayerNameLength characters and MaxPlayerNameWidth cells. Empty when
// nothing printable is left.
QString cleanPlayerName(const QString &text);

// The cells a character takes in a name (0 for a combining mark).
int playerNameCellWidth(uint codePoint);

// The first MaxReceivedNameBytes bytes of a name as it came off the wire,
// cut where a character begins so that no character is split.
std::string boundReceivedName(const std::string &received);

// name, or name followed by the lowest number from 2 on that no entry of
// taken has, shortened so that the whole stays within the length and width
// limits.
QString uniquePlayerName(const QString &name, const QStringList &taken);

#endif
