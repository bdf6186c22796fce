// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameoptions.h"

#include <QSettings>

namespace {
const QString SeatsKey = QStringLiteral("newGame/seats");
const QString BotsKey = QStringLiteral("newGame/bots");
const QString RoundsKey = QStringLiteral("newGame/rounds");
const QString ColoredBlocksKey = QStringLiteral("newGame/coloredBlocks");
const QString SharedKey = QStringLiteral("newGame/shared");
const QString InternetKey = QStringLiteral("newGame/internet");
const QString LocalPlayersKey = QStringLiteral("newGame/localPlayers");
const QString PartnerNameKey = QStringLiteral("newGame/partnerName");
}

QStringList GameOptions::serverArguments(quint16 port) const
{
    QStringList arguments{QStringLiteral("--port"),   QString::number(port),    QStringLiteral("--maxplayers"),
                          QString::number(seats),     QStringLiteral("--bots"), QString::number(bots),
                          QStringLiteral("--rounds"), QString::number(rounds)};
    // Nobody else could join a game on this machine only: it is not listed.
    if (!shared)
        arguments << QStringLiteral("--bind") << QStringLiteral("127.0.0.1") << QStringLiteral("--no-discovery");
    if (shared && internet) {
        arguments << QStringLiteral("--upnp");
        for (const QString &directory : directories)
            arguments << QStringLiteral("--announce") << directory;
    }
    // The server beside this client knows the option, and this client shows
    // the announced blocks.
    if (!coloredBlocks)
        arguments << QStringLiteral("--nocolorblocks");
    else
        arguments << QStringLiteral("--block-warnings");
    return arguments;
}

GameOptions GameOptions::load(const QSettings &settings)
{
    GameOptions options;
    options.seats = settings.value(SeatsKey, options.seats).toInt();
    options.bots = settings.value(BotsKey, options.bots).toInt();
    options.rounds = settings.value(RoundsKey, options.rounds).toInt();
    options.coloredBlocks = settings.value(ColoredBlocksKey, options.coloredBlocks).toBool();
    options.shared = settings.value(SharedKey, options.shared).toBool();
    options.internet = settings.value(InternetKey, options.internet).toBool();
    options.localPlayers = qBound(1, settings.value(LocalPlayersKey, options.localPlayers).toInt(), 2);
    options.partnerName = settings.value(PartnerNameKey).toString();
    return options;
}

void GameOptions::save(QSettings &settings) const
{
    settings.setValue(SeatsKey, seats);
    settings.setValue(BotsKey, bots);
    settings.setValue(RoundsKey, rounds);
    settings.setValue(ColoredBlocksKey, coloredBlocks);
    settings.setValue(SharedKey, shared);
    settings.setValue(InternetKey, internet);
    settings.setValue(LocalPlayersKey, localPlayers);
    settings.setValue(PartnerNameKey, partnerName);
}
