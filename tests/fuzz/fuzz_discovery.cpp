// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a datagram at both ends of discovery: the server's reply to
// it and the browser's reading of it as an answer. The first bytes choose
// the game the server tells about. A reply is never larger than the
// datagram, always reads back as an answer, carries the probe's nonce
// exactly when the probe had one, and is otherwise the reply a probe
// without a nonce gets; an answer read always names a usable port. A probe
// as the browser sends it, with the input's nonce, always gets its reply.

#include "fuzzinput.h"
#include "net/discovery.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray encode(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

quint64 number(FuzzInput &input)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | input.byte();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    ProtoBuf::DiscoveryAnswer game;
    game.set_game_port(1 + (input.byte() << 8 | input.byte()) % 65535);
    game.set_seats(input.below(5));
    game.set_humans(input.below(5));
    game.set_bots(input.below(5));
    game.set_rounds(input.byte() << 8 | input.byte());
    game.set_current_round(input.byte());
    game.set_playing(input.byte() & 1);
    const quint64 nonce = number(input);
    const QByteArray datagram = input.rest();

    const QByteArray reply = discoveryReply(datagram, game);
    if (!reply.isEmpty()) {
        check(reply.size() <= datagram.size() && datagram.size() <= MaxDiscoveryDatagram);
        ProtoBuf::DiscoveryProbe probe;
        check(probe.ParseFromArray(datagram.constData(), datagram.size()) && probe.magic() == DiscoveryProbeMagic);
        ProtoBuf::DiscoveryAnswer answer;
        check(readDiscoveryAnswer(reply, &answer));
        check(answer.has_nonce() == probe.has_nonce() && answer.nonce() == probe.nonce());
        ProtoBuf::DiscoveryAnswer plain(game);
        plain.set_magic(DiscoveryAnswerMagic);
        plain.set_protocol_version(ProtocolVersion);
        check(reply.startsWith(encode(plain)));
        if (probe.has_nonce())
            plain.set_nonce(probe.nonce());
        check(reply == encode(plain));
    }

    ProtoBuf::DiscoveryAnswer read;
    if (readDiscoveryAnswer(datagram, &read))
        check(read.magic() == DiscoveryAnswerMagic && read.game_port() >= 1 && read.game_port() <= 65535);

    const QByteArray probe = discoveryProbe(nonce);
    check(probe.size() <= DiscoveryProbeSize);
    ProtoBuf::DiscoveryAnswer answer;
    check(readDiscoveryAnswer(discoveryReply(probe, game), &answer) && answer.nonce() == nonce);
    return 0;
}
