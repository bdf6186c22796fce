// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorybrowser.h"

#include "net/directory.h"
#include "net/discovery.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>

namespace {
const QString DirectoriesKey = QStringLiteral("directories");
}

QString ListedGame::serverText() const
{
    return QStringLiteral("%1:%2").arg(address.toString()).arg(game.game_port());
}

bool ListedGame::isFull() const
{
    return game.humans() + game.bots() >= game.seats();
}

bool ListedGame::isRunning() const
{
    return game.state() == ProtoBuf::DIRECTORY_PLAYING;
}

DirectoryBrowser::DirectoryBrowser(const QStringList &directories, QObject *parent)
    : QObject(parent)
{
    socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    connect(&socket, &QUdpSocket::readyRead, this, &DirectoryBrowser::readPending);
    answerWait.setSingleShot(true);
    answerWait.setInterval(AnswerWaitMsec);
    connect(&answerWait, &QTimer::timeout, this, &DirectoryBrowser::finishRequest);
    for (const QString &text : directories) {
        QString host;
        quint16 port = 0;
        if (usableDirectories == MaxDirectories || !parseDirectoryAddress(text, &host, &port))
            continue;
        ++usableDirectories;
        lookUpDirectoryHost(host, this, [this, port](const QHostAddress &address) {
            const Target target(address, port);
            if (targets.contains(target))
                return;
            targets << target;
            // A name resolved late still answers the request that is out.
            if (waiting)
                ask(target);
        });
    }
}

QStringList DirectoryBrowser::directoriesFromSettings(const QSettings &settings)
{
    QStringList directories;
    for (const QString &entry : settings.value(DirectoriesKey).toStringList()) {
        if (!entry.trimmed().isEmpty())
            directories << entry.trimmed();
    }
    return directories;
}

void DirectoryBrowser::requestPage(int index)
{
    if (index != pageIndex)
        entries.clear();
    pageIndex = qMax(0, index);
    ++request;
    nonce = QRandomGenerator::system()->generate64();
    answered.clear();
    pagesAnswered = 1;
    waiting = usableDirectories > 0;
    for (const Target &target : qAsConst(targets))
        ask(target);
    if (waiting)
        answerWait.start();
    emit changed();
}

int DirectoryBrowser::page() const
{
    return pageIndex;
}

int DirectoryBrowser::pageCount() const
{
    return pages;
}

int DirectoryBrowser::directoryCount() const
{
    return usableDirectories;
}

int DirectoryBrowser::answeredCount() const
{
    return answered.size();
}

bool DirectoryBrowser::isWaiting() const
{
    return waiting;
}

QList<ListedGame> DirectoryBrowser::games() const
{
    QList<ListedGame> games;
    for (const Entry &entry : entries)
        games << entry.listed;
    return games;
}

void DirectoryBrowser::ask(const Target &directory)
{
    ProtoBuf::DirectoryPacket packet;
    packet.mutable_query()->set_page_index(static_cast<quint32>(pageIndex));
    packet.mutable_query()->set_page_size(GamesPerPage);
    // The page is no larger than its query: room for a whole page.
    socket.writeDatagram(directoryDatagram(packet, MaxDirectoryDatagram), directory.first, directory.second);
}

void DirectoryBrowser::readPending()
{
    const int before = answered.size();
    bool changes = false;
    for (int read = 0; read < DatagramsPerWake && socket.hasPendingDatagrams(); ++read) {
        // Larger datagrams are read only as far as needed to see that they are.
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDirectoryDatagram + 1);
        bool isIPv4 = false;
        const Target sender(QHostAddress(datagram.senderAddress().toIPv4Address(&isIPv4)),
                            static_cast<quint16>(datagram.senderPort()));
        if (!datagram.isValid() || !isIPv4)
            continue;
        if (targets.contains(sender)) {
            if (waiting && !answered.contains(sender)) {
                takePage(sender, datagram.data());
                changes = true;
            }
            continue;
        }
        const auto probed = std::find_if(entries.begin(), entries.end(), [&sender](const Entry &entry) {
            return entry.listed.address == sender.first && entry.listed.game.game_port() == sender.second;
        });
        if (probed != entries.end() && probed->probed.isValid())
            changes = takeProbeAnswer(&*probed, datagram.data()) || changes;
    }
    if (waiting && answered.size() == usableDirectories && answered.size() > before)
        finishRequest();
    else if (changes)
        emit changed();
}

void DirectoryBrowser::takePage(const Target &directory, const QByteArray &datagram)
{
    ProtoBuf::DirectoryPacket packet;
    if (!readDirectoryPacket(datagram, &packet) || !packet.has_page()
        || packet.page().page_index() != static_cast<quint32>(pageIndex))
        return;
    answered << directory;
    const ProtoBuf::DirectoryPage &page = packet.page();
    const int listedPages = static_cast<int>((qMin<quint64>(page.total(), 1000000) + GamesPerPage - 1) / GamesPerPage);
    pagesAnswered = qMax(pagesAnswered, listedPages);
    pages = qMax(pages, pagesAnswered);
    const QByteArray probe = discoveryProbe(nonce);
    for (int index = 0; index < qMin(page.entries_size(), GamesPerPage); ++index) {
        const ProtoBuf::DirectoryEntry &listed = page.entries(index);
        const ProtoBuf::DirectoryRegistration &game = listed.game();
        // The game's own socket takes IPv4 only.
        if (listed.address().size() != 4 || game.game_port() == 0 || game.game_port() > 65535
            || game.name().size() > size_t(MaxDirectoryNameBytes))
            continue;
        const auto *bytes = reinterpret_cast<const quint8 *>(listed.address().data());
        const QHostAddress address(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8
                                   | bytes[3]);
        const quint16 port = static_cast<quint16>(game.game_port());
        auto known = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
            return entry.listed.address == address && entry.listed.game.game_port() == port;
        });
        if (known == entries.end()) {
            entries << Entry();
            known = entries.end() - 1;
            known->listed.address = address;
        }
        known->listed.game = game;
        // Measured once each request, by the first directory that names it.
        if (known->request != request) {
            known->request = request;
            known->probed.start();
            socket.writeDatagram(probe, address, port);
        }
    }
}

bool DirectoryBrowser::takeProbeAnswer(Entry *entry, const QByteArray &datagram)
{
    ProtoBuf::DiscoveryAnswer answer;
    if (!readDiscoveryAnswer(datagram, &answer) || !answer.has_nonce() || answer.nonce() != nonce)
        return false;
    entry->listed.ping = static_cast<int>(entry->probed.elapsed());
    entry->probed.invalidate();
    return true;
}

void DirectoryBrowser::finishRequest()
{
    answerWait.stop();
    waiting = false;
    if (!answered.isEmpty())
        pages = pagesAnswered;
    // What no directory named again has left the lists.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [this](const Entry &entry) { return entry.request != request; }),
        entries.end());
    emit changed();
}
