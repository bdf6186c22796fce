#ifndef CHOMPO_NET_PLAYERNAME_H
#define CHOMPO_NET_PLAYERNAME_H

#include <QString>
#include <QStringList>

// The longest name a player may have, in characters.
constexpr int MaxPlayerNameLength = 16;

// The name as a score box may show it: only printable characters, inner
// runs of white space as one blank, none at the ends, at most
// MaxPlayerNameLength characters. Empty when nothing printable is left.
QString cleanPlayerName(const QString &text);

// name, or name followed by the lowest number from 2 on that no entry of
// taken has, shortened so that the whole stays within the length limit.
QString uniquePlayerName(const QString &name, const QStringList &taken);

#endif
