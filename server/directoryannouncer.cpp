// SPDX-License-Identifier: GPL-3.0-or-later
#include "directoryannouncer.h"

#include "console.h"
#include "net/directory.h"
#include "net/discovery.h"
#include "settings/serveroptions.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

constexpr qint64 SecondMsec = 1000;
// A discovery probe starts with its magic's tag (field 1, 32 bits) and the
// magic in little-endian order. ENet reads those bytes as the peer ID 3408,
// far above any server's peer count, and drops the datagram.
constexpr unsigned char ProbeStart[] = {0x0d, DiscoveryProbeMagic & 0xff, (DiscoveryProbeMagic >> 8) & 0xff,
                                        (DiscoveryProbeMagic >> 16) & 0xff, DiscoveryProbeMagic >> 24};
// Every challenge, and nothing ENet sends, starts so.
constexpr unsigned char ChallengeStart[] = {0xff, 0xff};

QHash<const ENetHost *, DirectoryAnnouncer *> &announcers()
{
    static QHash<const ENetHost *, DirectoryAnnouncer *> byHost;
    return byHost;
}

bool startsWith(const ENetHost &host, const unsigned char *prefix, size_t size)
{
    return host.receivedDataLength >= size && std::memcmp(host.receivedData, prefix, size) == 0;
}

ENetAddress enetAddress(const DirectoryAnnouncer::Target &target)
{
    ENetAddress address;
    address.host = htonl(target.first.toIPv4Address());
    address.port = target.second;
    return address;
}

QString targetText(const DirectoryAnnouncer::Target &target)
{
    return QStringLiteral("%1:%2").arg(target.first.toString()).arg(target.second);
}

} // namespace

DirectoryAnnouncer::DirectoryAnnouncer(const QStringList &directories, const QString &name, GameState gameState,
                                       QObject *parent)
    : DirectoryAnnouncer(directories, name, std::move(gameState), nullptr, parent)
{
}

DirectoryAnnouncer::DirectoryAnnouncer(const QStringList &directories, const QString &name, GameState gameState,
                                       const Clock *time, QObject *parent)
    : QObject(parent)
    , given(directories)
    , gameName(name.isEmpty() ? defaultGameName() : name)
    , state(std::move(gameState))
    , clock(time ? time : &steadyClock)
{
    renewal.setInterval(DirectoryRenewalMsec);
    connect(&renewal, &QTimer::timeout, this, &DirectoryAnnouncer::renew);
}

DirectoryAnnouncer::~DirectoryAnnouncer()
{
    if (served && announcers().value(served) == this)
        announcers().remove(served);
}

void DirectoryAnnouncer::start(ENetHost *host)
{
    served = host;
    announcers().insert(host, this);
    for (const QString &text : qAsConst(given)) {
        QString name;
        quint16 port = 0;
        if (!parseDirectoryAddress(text, &name, &port))
            continue;
        lookUpDirectoryHost(name, this, [this, port](const QHostAddress &address) {
            const Target target(address, port);
            if (!served || targets.contains(target))
                return;
            targets << target;
            printLine(QStringLiteral("[Directory] Listing the game \"%1\" with %2").arg(gameName, targetText(target)));
            registerWith(target);
        });
    }
    renewal.start();
}

void DirectoryAnnouncer::leave()
{
    if (!served)
        return;
    renewal.stop();
    ProtoBuf::DirectoryPacket packet;
    packet.mutable_leave()->set_game_port(served->address.port);
    const QByteArray datagram = directoryDatagram(packet);
    for (const Target &target : qAsConst(targets))
        send(target, datagram);
    if (!targets.isEmpty())
        printLine(QStringLiteral("[Directory] The game has left the lists"));
    announcers().remove(served);
    served = nullptr;
}

QList<DirectoryAnnouncer::Target> DirectoryAnnouncer::directories() const
{
    return targets;
}

bool DirectoryAnnouncer::intercepts(ENetHost *host)
{
    DirectoryAnnouncer *announcer = announcers().value(host);
    return announcer && announcer->handle(host);
}

bool DirectoryAnnouncer::handle(ENetHost *host)
{
    const Target sender(QHostAddress(ntohl(host->receivedAddress.host)), host->receivedAddress.port);
    if (startsWith(*host, ChallengeStart, sizeof ChallengeStart)) {
        const QByteArray answer = directoryChallengeAnswer(reinterpret_cast<const char *>(host->receivedData),
                                                           static_cast<int>(host->receivedDataLength));
        if (!answer.isEmpty() && answersChallengeFrom(sender))
            send(sender, answer);
        return true;
    }
    if (startsWith(*host, ProbeStart, sizeof ProbeStart)) {
        answerProbe(host, sender);
        return true;
    }
    return false;
}

bool DirectoryAnnouncer::answersChallengeFrom(const Target &sender)
{
    // Only the directories this game registers with ask, from their port.
    const auto budget = challengeBudgets.find(sender);
    if (budget == challengeBudgets.end() && !targets.contains(sender))
        return false;
    ChallengeBudget &spent = budget != challengeBudgets.end() ? *budget : challengeBudgets[sender];
    const qint64 now = clock->now();
    if (spent.spent == 0 || now - spent.secondStart >= SecondMsec) {
        spent.secondStart = now;
        spent.spent = 0;
    }
    if (spent.spent >= ChallengeAnswersPerSecond)
        return false;
    ++spent.spent;
    if (!spent.confirmed) {
        spent.confirmed = true;
        printLine(QStringLiteral("[Directory] Answered the challenge of %1").arg(targetText(sender)));
        emit challengeAnswered();
    }
    return true;
}

void DirectoryAnnouncer::answerProbe(ENetHost *host, const Target &sender)
{
    const qint64 now = clock->now();
    if (host->receivedDataLength > size_t(MaxDiscoveryDatagram) || !probeBudget.allows(sender.first, now))
        return;
    const QByteArray probe(reinterpret_cast<const char *>(host->receivedData),
                           static_cast<int>(host->receivedDataLength));
    const QByteArray reply = discoveryReply(probe, state());
    if (reply.isEmpty())
        return;
    probeBudget.spend(sender.first);
    send(sender, reply);
}

void DirectoryAnnouncer::renew()
{
    for (const Target &target : qAsConst(targets))
        registerWith(target);
}

void DirectoryAnnouncer::registerWith(const Target &directory)
{
    ProtoBuf::DirectoryPacket packet;
    *packet.mutable_registration() = registration();
    // The directory answers with a challenge, which must be no larger.
    send(directory, directoryDatagram(packet, DirectoryChallengeSize));
}

ProtoBuf::DirectoryRegistration DirectoryAnnouncer::registration() const
{
    const ProtoBuf::DiscoveryAnswer game = state();
    ProtoBuf::DirectoryRegistration registration;
    registration.set_game_port(served->address.port);
    registration.set_name(gameName.toStdString());
    registration.set_seats(game.seats());
    registration.set_humans(game.humans());
    registration.set_bots(game.bots());
    registration.set_current_round(game.current_round());
    registration.set_rounds(game.rounds());
    registration.set_state(game.playing() ? ProtoBuf::DIRECTORY_PLAYING : ProtoBuf::DIRECTORY_WAITING);
    return registration;
}

void DirectoryAnnouncer::send(const Target &to, const QByteArray &datagram)
{
    if (!served)
        return;
    // From the game's socket, so that the directory sees the game's port.
    const ENetAddress address = enetAddress(to);
    ENetBuffer buffer;
    buffer.data = const_cast<char *>(datagram.constData());
    buffer.dataLength = static_cast<size_t>(datagram.size());
    enet_socket_send(served->socket, &address, &buffer, 1);
}
