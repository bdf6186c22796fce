// SPDX-License-Identifier: GPL-3.0-or-later
#include "discoverybrowser.h"

#include "net/discovery.h"
#include "serveraddress.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSettings>

namespace {
const int ProbeInterval = 2000;
// A game that missed two probes in a row has gone.
const qint64 ForgetAfter = 2 * ProbeInterval + ProbeInterval / 2;
const QString BroadcastAddressesKey = QStringLiteral("discoveryAddresses");
}

QString FoundGame::serverText() const
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(answer.game_port());
}

bool FoundGame::isFull() const
{
    return answer.humans() + answer.bots() >= answer.seats();
}

bool FoundGame::isRunning() const
{
    return answer.playing();
}

DiscoveryBrowser::DiscoveryBrowser(const QList<Target> &probed, QObject *parent)
    : QObject(parent)
    , targets(probed)
{
    clock.start();
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            for (const Target &target : qAsConst(targets)) {
                if (!entry.broadcast().isNull() && entry.broadcast() == target.first)
                    broadcastNetworks << Network{{entry.ip(), entry.prefixLength()}, target.second};
            }
        }
    }
    socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    connect(&socket, &QUdpSocket::readyRead, this, &DiscoveryBrowser::readAnswers);
    timer.setInterval(ProbeInterval);
    connect(&timer, &QTimer::timeout, this, &DiscoveryBrowser::probe);
    timer.start();
    probe();
}

QList<DiscoveryBrowser::Target> DiscoveryBrowser::targetsFromSettings(const QSettings &settings)
{
    QList<Target> targets{Target(QHostAddress(QHostAddress::LocalHost), DefaultDiscoveryPort)};
    if (settings.contains(BroadcastAddressesKey)) {
        for (QString entry : settings.value(BroadcastAddressesKey).toStringList()) {
            entry = entry.trimmed();
            ServerAddress parsed;
            QHostAddress address;
            if (parseServerAddress(entry, &parsed).isEmpty() && address.setAddress(parsed.host))
                targets << Target(address, static_cast<quint16>(parsed.port));
            else if (address.setAddress(entry))
                targets << Target(address, DefaultDiscoveryPort);
        }
        return targets;
    }
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::CanBroadcast)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                targets << Target(entry.broadcast(), DefaultDiscoveryPort);
        }
    }
    return targets;
}

QList<FoundGame> DiscoveryBrowser::games() const
{
    return found;
}

DiscoveryBrowser::Origin DiscoveryBrowser::originOf(const QHostAddress &sender, quint16 port) const
{
    if (targets.contains(Target(sender, port)))
        return Origin::Probed;
    for (const Network &network : broadcastNetworks) {
        if (network.port == port && sender.isInSubnet(network.subnet))
            return Origin::ProbedNetwork;
    }
    return Origin::Unknown;
}

void DiscoveryBrowser::probe()
{
    previousNonce = nonce;
    nonce = QRandomGenerator::system()->generate64();
    const QByteArray datagram = discoveryProbe(nonce);
    for (const Target &target : qAsConst(targets))
        socket.writeDatagram(datagram, target.first, target.second);

    const qint64 now = clock.elapsed();
    const int before = found.size();
    found.erase(std::remove_if(found.begin(), found.end(),
                               [now](const FoundGame &game) { return now - game.seen > ForgetAfter; }),
                found.end());
    if (found.size() != before)
        emit gamesChanged();
    // A socket whose last wake read nothing sleeps until it is read again.
    readSinceProbe = 0;
    readAnswers();
}

void DiscoveryBrowser::readAnswers()
{
    bool changed = false;
    for (int read = 0; read < DatagramsPerWake && readSinceProbe < DatagramsPerProbe && socket.hasPendingDatagrams();
         ++read) {
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDiscoveryDatagram + 1);
        ++readSinceProbe;
        FoundGame game;
        bool isIPv4 = false;
        game.address = QHostAddress(datagram.senderAddress().toIPv4Address(&isIPv4));
        game.discoveryPort = static_cast<quint16>(datagram.senderPort());
        // Who sent it says no before its bytes are read.
        const Origin origin = isIPv4 ? originOf(game.address, game.discoveryPort) : Origin::Unknown;
        if (!datagram.isValid() || origin == Origin::Unknown || !readDiscoveryAnswer(datagram.data(), &game.answer))
            continue;
        if (game.answer.has_nonce() ? game.answer.nonce() != nonce && game.answer.nonce() != previousNonce
                                    : origin != Origin::Probed)
            continue;
        game.seen = clock.elapsed();
        auto known = std::find_if(found.begin(), found.end(), [&game](const FoundGame &other) {
            return other.address == game.address
                && (other.discoveryPort == game.discoveryPort || other.answer.game_port() == game.answer.game_port());
        });
        if (known != found.end())
            *known = game;
        else if (found.size() < MaxGames)
            found << game;
        else
            continue;
        changed = true;
    }
    if (changed)
        emit gamesChanged();
}
