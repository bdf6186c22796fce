// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_DIRECTORY_H
#define CHOMPO_NET_DIRECTORY_H

#include "directory.pb.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>

#include <functional>

class QObject;

// The UDP port on which a game directory listens unless told otherwise.
constexpr quint16 DefaultDirectoryPort = 7323;
// Marks every DirectoryPacket ("CHDR").
constexpr quint32 DirectoryMagic = 0x43484452;
// The version of the directory's protocol, in every DirectoryPacket; the
// directory drops packets of another one.
constexpr quint32 DirectoryVersion = 1;
// Larger datagrams are dropped unread: no answer needs more, and it stays
// below the common path MTU.
constexpr int MaxDirectoryDatagram = 1200;
// A game renews its registration this often, and an entry that has not been
// renewed (and its challenge answered) for the lifetime drops off the list.
constexpr int DirectoryRenewalMsec = 20000;
constexpr int DirectoryEntryLifetimeMsec = 60000;
// A game's name in a registration takes at most this many bytes of UTF-8.
constexpr int MaxDirectoryNameBytes = 64;

// The challenge a directory sends to a game's port before listing it, and the
// game's answer, are raw datagrams of one fixed layout:
//   0xFF 0xFF 'C' 'H' 'D' kind version nonce[16]
// with kind 'C' for the challenge and 'A' for the answer, which is the
// challenge sent back with that one byte changed. ENet never sends a datagram
// that starts with 0xFF 0xFF (no peer ID with those flags and that session),
// so a game server tells a challenge apart on its game socket before ENet
// reads it.
constexpr char DirectoryChallengeKind = 'C';
constexpr char DirectoryAnswerKind = 'A';
constexpr int DirectoryChallengeKindOffset = 5;
constexpr int DirectoryChallengeNonceSize = 16;
constexpr int DirectoryChallengeSize = 7 + DirectoryChallengeNonceSize;

QByteArray directoryChallenge(const QByteArray &nonce);

// For a game server: the answer to a challenge received on its game port,
// or nothing for any other datagram. The answer has the challenge's size.
QByteArray directoryChallengeAnswer(const char *data, int size);

// For a directory: the nonce of an answer, or nothing for any other datagram.
QByteArray readDirectoryChallengeAnswer(const QByteArray &datagram);

// The packet with its magic and version, padded towards size bytes when it
// is smaller (never past size).
QByteArray directoryDatagram(ProtoBuf::DirectoryPacket packet, int size = 0);

// Reads a packet of this magic and version; false for anything else.
bool readDirectoryPacket(const QByteArray &datagram, ProtoBuf::DirectoryPacket *packet);

// A directory as a server's --announce or the client's settings name it:
// "HOST" or "HOST:PORT", with DefaultDirectoryPort when no port is given.
// False for anything else, an IPv6 address among it: the game's socket
// speaks IPv4 only.
bool parseDirectoryAddress(const QString &text, QString *host, quint16 *port);

// Calls found with the host's first IPv4 address, at once for an address
// and once the name is resolved for a name, unless context is gone by then;
// a name without an IPv4 address is never called back.
void lookUpDirectoryHost(const QString &host, QObject *context, std::function<void(const QHostAddress &)> found);

// The text cut to at most maxBytes of UTF-8, at a character's boundary.
QString cutToUtf8Bytes(const QString &text, int maxBytes);

#endif
