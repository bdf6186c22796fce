#include "discoverybrowser.h"

#include "net/discovery.h"
#include "serveraddress.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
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

void DiscoveryBrowser::probe()
{
    const QByteArray datagram = discoveryProbe();
    for (const Target &target : qAsConst(targets))
        socket.writeDatagram(datagram, target.first, target.second);

    const qint64 now = clock.elapsed();
    const int before = found.size();
    found.erase(std::remove_if(found.begin(), found.end(),
                               [now](const FoundGame &game) { return now - game.seen > ForgetAfter; }),
                found.end());
    if (found.size() != before)
        emit gamesChanged();
}

void DiscoveryBrowser::readAnswers()
{
    bool changed = false;
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDiscoveryDatagram + 1);
        FoundGame game;
        if (!datagram.isValid() || !readDiscoveryAnswer(datagram.data(), &game.answer))
            continue;
        bool isIPv4 = false;
        game.address = QHostAddress(datagram.senderAddress().toIPv4Address(&isIPv4));
        if (!isIPv4)
            continue;
        game.seen = clock.elapsed();
        auto known = std::find_if(found.begin(), found.end(), [&game](const FoundGame &other) {
            return other.address == game.address && other.answer.game_port() == game.answer.game_port();
        });
        if (known == found.end())
            found << game;
        else
            *known = game;
        changed = true;
    }
    if (changed)
        emit gamesChanged();
}
