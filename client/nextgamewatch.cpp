// SPDX-License-Identifier: GPL-3.0-or-later
#include "nextgamewatch.h"

#include "discoverybrowser.h"
#include "net/discovery.h"

NextGameWatch::NextGameWatch(const QSettings &settings, const QString &server, quint16 gamePort, QObject *parent)
    : QObject(parent)
    , address(server)
    , port(gamePort)
{
    if (address.isNull())
        return;
    QList<DiscoveryBrowser::Target> targets;
    for (const DiscoveryBrowser::Target &target : DiscoveryBrowser::targetsFromSettings(settings)) {
        if (target.first.isEqual(address, QHostAddress::ConvertV4MappedToIPv4))
            targets << target;
    }
    if (targets.isEmpty())
        targets << DiscoveryBrowser::Target(address, DefaultDiscoveryPort);
    browser = new DiscoveryBrowser(targets, this);
    connect(browser, &DiscoveryBrowser::gamesChanged, this, &NextGameWatch::lookAtGames);
}

void NextGameWatch::lookAtGames()
{
    if (!browser)
        return;
    for (const FoundGame &game : browser->games()) {
        if (game.address.isEqual(address, QHostAddress::ConvertV4MappedToIPv4) && game.answer.game_port() == port
            && !game.isRunning() && !game.isFull()) {
            // Once is enough: no more probes.
            browser->deleteLater();
            browser = nullptr;
            emit nextGameOpen();
            return;
        }
    }
}
