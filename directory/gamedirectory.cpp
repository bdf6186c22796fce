// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamedirectory.h"

#include "clock.h"
#include "net/directory.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>

#include <google/protobuf/io/coded_stream.h>

using google::protobuf::io::CodedOutputStream;

namespace {

constexpr qint64 StaleCheckMsec = 1000;
// Room for a burst of registrations and queries between two reads.
constexpr int ReceiveBufferBytes = 4 << 20;

// One form for every address, so that a game reached over IPv4 on a
// dual-stack socket is the same game as over plain IPv4.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : address;
}

std::string addressBytes(const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ipv4 = address.toIPv4Address();
        const char bytes[] = {char(ipv4 >> 24), char(ipv4 >> 16), char(ipv4 >> 8), char(ipv4)};
        return std::string(bytes, sizeof bytes);
    }
    const Q_IPV6ADDR ipv6 = address.toIPv6Address();
    return std::string(reinterpret_cast<const char *>(ipv6.c), sizeof ipv6.c);
}

QByteArray newNonce()
{
    quint32 words[DirectoryChallengeNonceSize / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
}

} // namespace

GameDirectory::GameDirectory(const Clock &time, QObject *parent)
    : QObject(parent)
    , clock(time)
    , budget(time, PacketsPerAddressAndSecond)
{
    connect(&socket, &QUdpSocket::readyRead, this, &GameDirectory::readPending);
    // Expired games go even while no packet comes.
    staleTimer.setInterval(static_cast<int>(StaleCheckMsec));
    connect(&staleTimer, &QTimer::timeout, this, &GameDirectory::removeStale);
}

bool GameDirectory::open(const QHostAddress &address, quint16 port)
{
    if (!socket.bind(address, port))
        return false;
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, ReceiveBufferBytes);
    staleTimer.start();
    return true;
}

QString GameDirectory::errorString() const
{
    return socket.errorString();
}

QHostAddress GameDirectory::localAddress() const
{
    return socket.localAddress();
}

quint16 GameDirectory::localPort() const
{
    return socket.localPort();
}

int GameDirectory::listedCount() const
{
    return listed.size();
}

const GameDirectory::Counters &GameDirectory::counters() const
{
    return counted;
}

QString GameDirectory::countersLine() const
{
    const Counters &c = counted;
    return QStringLiteral("%1 games listed; packets received %2; dropped: over budget %3, oversized %4, "
                          "unparsable %5, wrong version %6, invalid %7, over the cap %8; challenges sent %9, "
                          "answered %10, unmatched answers %11, timed out %12; games listed %13, left %14, "
                          "expired %15; pages sent %16, sends failed %17")
        .arg(listed.size())
        .arg(c.received)
        .arg(c.overBudget)
        .arg(c.oversized)
        .arg(c.unparsable)
        .arg(c.wrongVersion)
        .arg(c.invalid)
        .arg(c.overCap)
        .arg(c.challengesSent)
        .arg(c.answersMatched)
        .arg(c.answersUnmatched)
        .arg(c.challengesTimedOut)
        .arg(c.gamesListed)
        .arg(c.gamesLeft)
        .arg(c.gamesExpired)
        .arg(c.pagesSent)
        .arg(c.sendsFailed);
}

void GameDirectory::readPending()
{
    while (socket.hasPendingDatagrams()) {
        // Larger datagrams are read only as far as needed to see that they are.
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDirectoryDatagram + 1);
        if (!datagram.isValid())
            continue;
        ++counted.received;
        const QHostAddress sender = plainAddress(datagram.senderAddress());
        if (!budget.admit(sender)) {
            ++counted.overBudget;
            continue;
        }
        removeStale();
        handle(datagram, sender);
    }
}

void GameDirectory::handle(const QNetworkDatagram &datagram, const QHostAddress &sender)
{
    const QByteArray data = datagram.data();
    const quint16 senderPort = static_cast<quint16>(datagram.senderPort());
    if (data.size() > MaxDirectoryDatagram) {
        ++counted.oversized;
        return;
    }
    const QByteArray nonce = readDirectoryChallengeAnswer(data);
    if (!nonce.isEmpty()) {
        confirm(nonce, sender, senderPort);
        return;
    }
    ProtoBuf::DirectoryPacket packet;
    if (!packet.ParseFromArray(data.constData(), data.size()) || packet.magic() != DirectoryMagic) {
        ++counted.unparsable;
        return;
    }
    if (packet.version() != DirectoryVersion) {
        ++counted.wrongVersion;
        return;
    }
    const int requests = int(packet.has_registration()) + int(packet.has_leave()) + int(packet.has_query());
    if (requests != 1) {
        ++counted.invalid;
        return;
    }
    if (packet.has_registration()) {
        // The challenge answers the registration and must be no larger.
        if (data.size() < DirectoryChallengeSize) {
            ++counted.invalid;
            return;
        }
        registerGame(packet.registration(), sender, senderPort);
    } else if (packet.has_leave()) {
        leave(packet.leave(), sender, senderPort);
    } else {
        answerQuery(packet.query(), data.size(), sender, senderPort);
    }
}

void GameDirectory::registerGame(const ProtoBuf::DirectoryRegistration &registration, const QHostAddress &sender,
                                 quint16 senderPort)
{
    if (registration.game_port() == 0 || registration.game_port() > 65535
        || registration.name().size() > size_t(MaxNameBytes)) {
        ++counted.invalid;
        return;
    }
    const quint16 gamePort = static_cast<quint16>(registration.game_port());
    const GameKey key(sender, gamePort);
    auto game = games.find(key);
    if (game == games.end()) {
        int &count = gamesPerAddress[sender];
        if (count >= GamesPerAddress || games.size() >= MaxGames) {
            if (count == 0)
                gamesPerAddress.remove(sender);
            ++counted.overCap;
            return;
        }
        ++count;
        game = games.insert(key, Game());
    }
    game->offered = registration;
    game->sourcePort = senderPort;
    // A registration sent again before the answer came gets the same
    // challenge again, so that either answer counts.
    if (game->nonce.isEmpty()) {
        game->nonce = newNonce();
        game->challengedAt = clock.now();
    }
    if (socket.writeDatagram(directoryChallenge(game->nonce), sender, gamePort) < 0)
        ++counted.sendsFailed;
    else
        ++counted.challengesSent;
}

void GameDirectory::confirm(const QByteArray &nonce, const QHostAddress &sender, quint16 senderPort)
{
    const auto game = games.find(GameKey(sender, senderPort));
    if (game == games.end() || game->nonce.isEmpty() || game->nonce != nonce) {
        ++counted.answersUnmatched;
        return;
    }
    ++counted.answersMatched;
    game->shown = game->offered;
    game->nonce.clear();
    game->confirmedAt = clock.now();
    if (game->listedIndex < 0) {
        game->listedIndex = listed.size();
        listed.append(game.key());
        ++counted.gamesListed;
    }
}

void GameDirectory::leave(const ProtoBuf::DirectoryLeave &leaving, const QHostAddress &sender, quint16 senderPort)
{
    if (leaving.game_port() == 0 || leaving.game_port() > 65535) {
        ++counted.invalid;
        return;
    }
    const auto game = games.find(GameKey(sender, static_cast<quint16>(leaving.game_port())));
    if (game == games.end() || game->sourcePort != senderPort)
        return;
    ++counted.gamesLeft;
    remove(game);
}

void GameDirectory::answerQuery(const ProtoBuf::DirectoryQuery &query, int room, const QHostAddress &sender,
                                quint16 senderPort)
{
    const int pageSize = static_cast<int>(qBound<quint32>(1, query.page_size(), MaxPageSize));
    ProtoBuf::DirectoryPacket packet;
    packet.set_magic(DirectoryMagic);
    packet.set_version(DirectoryVersion);
    ProtoBuf::DirectoryPage *page = packet.mutable_page();
    page->set_page_index(query.page_index());
    page->set_page_size(static_cast<quint32>(pageSize));
    page->set_total(static_cast<quint32>(listed.size()));
    // The sizes add up as the entries go in, so that a page costs no more
    // than its entries' encoding: the packet's fields around the page, the
    // page's tag and length, and the page.
    size_t pageBytes = page->ByteSizeLong();
    const size_t aroundPage = packet.ByteSizeLong() - 1 - CodedOutputStream::VarintSize64(pageBytes) - pageBytes;
    const auto packetBytes = [&] { return aroundPage + 1 + CodedOutputStream::VarintSize64(pageBytes) + pageBytes; };
    if (packetBytes() > size_t(room)) {
        ++counted.invalid;
        return;
    }
    const qint64 first = qint64(query.page_index()) * pageSize;
    for (qint64 index = first; index < qMin<qint64>(first + pageSize, listed.size()); ++index) {
        const GameKey &key = listed.at(static_cast<int>(index));
        ProtoBuf::DirectoryEntry *entry = page->add_entries();
        entry->set_address(addressBytes(key.first));
        *entry->mutable_game() = games.constFind(key)->shown;
        const size_t entryBytes = entry->ByteSizeLong();
        pageBytes += 1 + CodedOutputStream::VarintSize64(entryBytes) + entryBytes;
        // The page is cut where the query's room ends.
        if (packetBytes() > size_t(room)) {
            page->mutable_entries()->RemoveLast();
            break;
        }
    }
    const std::string bytes = packet.SerializeAsString();
    if (socket.writeDatagram(bytes.data(), static_cast<qint64>(bytes.size()), sender, senderPort) < 0)
        ++counted.sendsFailed;
    else
        ++counted.pagesSent;
}

void GameDirectory::removeStale()
{
    const qint64 now = clock.now();
    if (now - lastStaleCheck < StaleCheckMsec)
        return;
    lastStaleCheck = now;
    for (auto game = games.begin(); game != games.end();) {
        const bool challengeGivenUp = !game->nonce.isEmpty() && now - game->challengedAt >= ChallengeTimeoutMsec;
        if (challengeGivenUp) {
            ++counted.challengesTimedOut;
            game->nonce.clear();
        }
        if (game->listedIndex >= 0 && now - game->confirmedAt >= DirectoryEntryLifetimeMsec) {
            ++counted.gamesExpired;
            game = remove(game);
        } else if (game->listedIndex < 0 && game->nonce.isEmpty()) {
            game = remove(game);
        } else {
            ++game;
        }
    }
}

QHash<GameDirectory::GameKey, GameDirectory::Game>::iterator GameDirectory::remove(QHash<GameKey, Game>::iterator game)
{
    const int index = game->listedIndex;
    if (index >= 0) {
        // The last listed game takes the place: pages are soft state anyway.
        const GameKey moved = listed.takeLast();
        if (index < listed.size()) {
            listed[index] = moved;
            games.find(moved)->listedIndex = index;
        }
    }
    const QHostAddress address = game.key().first;
    if (--gamesPerAddress[address] <= 0)
        gamesPerAddress.remove(address);
    return games.erase(game);
}
