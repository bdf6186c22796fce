// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/directory.h"

#include <QHostInfo>
#include <QStringList>

#include <cstring>

namespace {

constexpr char Prefix[] = {'\xff', '\xff', 'C', 'H', 'D'};
constexpr int PrefixSize = sizeof(Prefix);
constexpr int VersionOffset = DirectoryChallengeKindOffset + 1;
constexpr int NonceOffset = VersionOffset + 1;

bool isChallengeOfKind(const char *data, int size, char kind)
{
    return size == DirectoryChallengeSize && std::memcmp(data, Prefix, PrefixSize) == 0
        && data[DirectoryChallengeKindOffset] == kind && static_cast<quint8>(data[VersionOffset]) == DirectoryVersion;
}

} // namespace

QByteArray directoryChallenge(const QByteArray &nonce)
{
    Q_ASSERT(nonce.size() == DirectoryChallengeNonceSize);
    QByteArray challenge(Prefix, PrefixSize);
    challenge.append(DirectoryChallengeKind);
    challenge.append(static_cast<char>(DirectoryVersion));
    challenge.append(nonce);
    return challenge;
}

QByteArray directoryChallengeAnswer(const char *data, int size)
{
    if (!isChallengeOfKind(data, size, DirectoryChallengeKind))
        return QByteArray();
    QByteArray answer(data, size);
    answer[DirectoryChallengeKindOffset] = DirectoryAnswerKind;
    return answer;
}

QByteArray readDirectoryChallengeAnswer(const QByteArray &datagram)
{
    if (!isChallengeOfKind(datagram.constData(), datagram.size(), DirectoryAnswerKind))
        return QByteArray();
    return datagram.mid(NonceOffset);
}

QByteArray directoryDatagram(ProtoBuf::DirectoryPacket packet, int size)
{
    packet.set_magic(DirectoryMagic);
    packet.set_version(DirectoryVersion);
    const int unpadded = static_cast<int>(packet.ByteSizeLong());
    // The padding's tag takes one byte and its length one, or two from 128 on.
    int room = size - unpadded - 2;
    if (room >= 128)
        --room;
    if (room >= 0)
        packet.set_padding(std::string(static_cast<size_t>(room), '\0'));
    const std::string bytes = packet.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

bool readDirectoryPacket(const QByteArray &datagram, ProtoBuf::DirectoryPacket *packet)
{
    return datagram.size() <= MaxDirectoryDatagram && packet->ParseFromArray(datagram.constData(), datagram.size())
        && packet->magic() == DirectoryMagic && packet->version() == DirectoryVersion;
}

bool parseDirectoryAddress(const QString &text, QString *host, quint16 *port)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2 || parts.constFirst().isEmpty() || parts.constFirst().contains(QLatin1Char(' ')))
        return false;
    quint16 number = DefaultDirectoryPort;
    if (parts.size() == 2) {
        bool isNumber = false;
        const uint given = parts.at(1).toUInt(&isNumber);
        if (!isNumber || given < 1 || given > 65535)
            return false;
        number = static_cast<quint16>(given);
    }
    *host = parts.constFirst();
    *port = number;
    return true;
}

void lookUpDirectoryHost(const QString &host, QObject *context, std::function<void(const QHostAddress &)> found)
{
    QHostAddress address;
    if (address.setAddress(host)) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            found(address);
        return;
    }
    QHostInfo::lookupHost(host, context, [found](const QHostInfo &info) {
        for (const QHostAddress &resolved : info.addresses()) {
            if (resolved.protocol() == QAbstractSocket::IPv4Protocol) {
                found(resolved);
                return;
            }
        }
    });
}

QString cutToUtf8Bytes(const QString &text, int maxBytes)
{
    QString cut = text;
    while (cut.toUtf8().size() > maxBytes) {
        cut.chop(1);
        // Never half of a surrogate pair.
        if (!cut.isEmpty() && cut.at(cut.size() - 1).isHighSurrogate())
            cut.chop(1);
    }
    return cut;
}
