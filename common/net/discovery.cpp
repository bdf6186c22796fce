// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/discovery.h"

QByteArray discoveryProbe(quint64 nonce)
{
    ProtoBuf::DiscoveryProbe probe;
    probe.set_magic(DiscoveryProbeMagic);
    probe.set_protocol_version(ProtocolVersion);
    probe.set_nonce(nonce);
    const int unpadded = static_cast<int>(probe.ByteSizeLong());
    // Field tag and length take up to three bytes before the padding.
    probe.set_padding(std::string(static_cast<size_t>(qMax(0, DiscoveryProbeSize - unpadded - 3)), '\0'));
    const std::string bytes = probe.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

QByteArray discoveryReply(const QByteArray &datagram, ProtoBuf::DiscoveryAnswer answer)
{
    answer.set_magic(DiscoveryAnswerMagic);
    answer.set_protocol_version(ProtocolVersion);
    answer.clear_nonce();
    // What cannot hold even the answer without a nonce is not parsed at all.
    if (datagram.size() > MaxDiscoveryDatagram || datagram.size() < static_cast<int>(answer.ByteSizeLong()))
        return QByteArray();
    ProtoBuf::DiscoveryProbe probe;
    if (!probe.ParseFromArray(datagram.constData(), datagram.size()) || probe.magic() != DiscoveryProbeMagic)
        return QByteArray();
    if (probe.has_nonce())
        answer.set_nonce(probe.nonce());
    const std::string bytes = answer.SerializeAsString();
    if (static_cast<int>(bytes.size()) > datagram.size())
        return QByteArray();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

bool readDiscoveryAnswer(const QByteArray &datagram, ProtoBuf::DiscoveryAnswer *answer)
{
    return datagram.size() <= MaxDiscoveryDatagram && answer->ParseFromArray(datagram.constData(), datagram.size())
        && answer->magic() == DiscoveryAnswerMagic && answer->has_game_port() && answer->game_port() > 0
        && answer->game_port() <= 65535;
}
