// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_DISCOVERY_H
#define CHOMPO_NET_DISCOVERY_H

#include "chompo.pb.h"

#include <QByteArray>
#include <QtGlobal>

// The UDP port on which servers answer discovery probes unless told otherwise.
constexpr quint16 DefaultDiscoveryPort = 7322;
// Mark the probes ("CHMP") and the answers ("CHMA") of this game's
// discovery. They differ so that no answer is ever taken for a probe: two
// servers must not answer each other's answers.
constexpr quint32 DiscoveryProbeMagic = 0x43484d50;
constexpr quint32 DiscoveryAnswerMagic = 0x43484d41;
// The version of the game's protocol a server speaks, told in its answers.
constexpr quint32 ProtocolVersion = 1;
// A probe's size with its padding: room for any answer.
constexpr int DiscoveryProbeSize = 128;
// Larger datagrams are no probes and get no answer.
constexpr int MaxDiscoveryDatagram = 512;

// A probe that asks the server to answer with the nonce, so that the
// prober can tell an answer to it from one it never asked for.
QByteArray discoveryProbe(quint64 nonce);

// The answer to send for the datagram, or nothing: datagrams that are no
// probe of this game, or too small to hold the answer, get none. The
// answer carries the probe's nonce when the probe has one, and is then
// exactly the answer a probe without one gets plus that field.
QByteArray discoveryReply(const QByteArray &datagram, ProtoBuf::DiscoveryAnswer answer);

// Reads an answer; false for anything that is not one.
bool readDiscoveryAnswer(const QByteArray &datagram, ProtoBuf::DiscoveryAnswer *answer);

#endif
