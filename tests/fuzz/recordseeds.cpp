// SPDX-License-Identifier: GPL-3.0-or-later
// Records the fuzz targets' seed inputs from a real game: starts the server
// (3 seats, 2 bots, 1 round), plays it for a few seconds as one steering
// player and writes what crossed the wire in the harnesses' script formats.
// CHOMPO_BIN_DIR names the folder of the server program.
//   fuzz_record_seeds tests/fuzz/corpus

#include "fixtures/serverprocess.h"
#include "fuzzscripts.h"
#include "net/transport.h"
#include "protocolclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr quint32 Directions[] = {1024, 4096, 2048, 8192};

bool write(const QString &folder, const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString dir = folder + QLatin1Char('/') + target;
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray lengthByte(const QByteArray &bytes)
{
    return char(bytes.size()) + bytes;
}

QByteArray rawUpdate(const QByteArray &bytes)
{
    return QByteArray(1, char(ClientScript::RawUpdate)) + char(bytes.size() & 0xff) + char(bytes.size() >> 8) + bytes;
}

struct Traffic {
    QByteArray init;
    QList<QByteArray> updates; // the round start first, the last ones in play
    QList<QByteArray> keys;
};

bool record(Traffic *traffic)
{
    ServerProcess server;
    ProtocolClient player;
    ProtoBuf::Init init;
    ProtoBuf::MapUpdate update;
    if (!server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "1"}) || !player.connectTo(server.port())
        || !player.receiveInit(&init))
        return false;
    traffic->init = *serializeMessage(init);
    // The game's own client names its player first.
    ProtoBuf::ClientUpdate name;
    name.set_new_direction(0);
    name.set_name("Fuzzy");
    traffic->keys << *serializeMessage(name);
    player.sendName(name.name());
    // The opening pause lasts 4.56 s, 18 ticks and a bit; then the figure is steered.
    for (int tick = 0; tick < 26; ++tick) {
        if (!player.receiveUpdate(&update))
            return false;
        if (tick == 0 || tick >= 22)
            traffic->updates << *serializeMessage(update);
        if (tick >= 19) {
            ProtoBuf::ClientUpdate key;
            key.set_new_direction(Directions[tick % 4]);
            traffic->keys << *serializeMessage(key);
            player.sendDirection(key.new_direction());
        }
    }
    player.disconnect();
    return true;
}

// Setup bytes of the server's script: seat count, humans, rounds, blocks.
char serverSetup(unsigned seats, unsigned humans, unsigned rounds, bool coloredBlocks)
{
    const unsigned seatChoice = seats == 1 ? 0 : seats == 3 ? 1 : 2;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte % 3 == seatChoice && 1 + (byte >> 2) % seats == humans && (byte >> 4) % 4 == rounds
            && bool(byte & 0x40) == coloredBlocks)
            return char(byte);
    }
    return 0;
}

QByteArray serverAction(ServerScript::Action action, int player = 0)
{
    return QByteArray(1, char(action + ServerScript::ActionCount * player));
}

QByteArray serverGame(const Traffic &traffic, unsigned seats, unsigned humans)
{
    using namespace ServerScript;
    QByteArray script;
    script += serverSetup(seats, humans, 1, true);
    script += char(7);
    script += serverAction(Tick) + serverAction(SoundEnds);
    for (int i = 0; i < traffic.keys.size(); ++i) {
        const int player = i % int(humans);
        script += serverAction(Garbage, player) + lengthByte(traffic.keys.at(i));
        script += serverAction(Tick);
    }
    script += serverAction(Flood, 0) + char(1) + char(8) + serverAction(Tick);
    script += serverAction(Connect, int(humans)) + serverAction(Tick);
    script += serverAction(Leave, 0) + serverAction(Tick) + serverAction(Tick);
    script += serverAction(Vanish, int(humans) - 1) + serverAction(Tick);
    script += serverAction(SoundEnds) + serverAction(Tick);
    return script;
}

QByteArray clientSession(const Traffic &traffic)
{
    using namespace ClientScript;
    QByteArray script = lengthByte(traffic.init);
    script += rawUpdate(traffic.updates.first()) + char(Poll) + char(PauseEnds);
    script += QByteArray(1, char(KeyPress)) + char(0) + char(KeyRelease) + char(0);
    for (int i = 1; i < traffic.updates.size(); ++i)
        script += rawUpdate(traffic.updates.at(i)) + char(Poll);
    script += QByteArray(1, char(ServerLeaves)) + char(Poll);
    script += QByteArray(1, char(Reconnect)) + lengthByte(traffic.init) + rawUpdate(traffic.updates.first())
        + char(Poll) + char(PlayerLeaves);
    return script;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2 || enet_initialize() != 0) {
        std::fprintf(stderr, "Usage: fuzz_record_seeds FOLDER (with CHOMPO_BIN_DIR set)\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Traffic traffic;
    if (!record(&traffic)) {
        std::fprintf(stderr, "The game with the server did not go as expected\n");
        return 1;
    }

    bool written = write(folder, "fuzz_mapcodec", "round-start", traffic.updates.first());
    for (int i = 1; i < traffic.updates.size(); ++i)
        written = written && write(folder, "fuzz_mapcodec", QStringLiteral("in-play-%1").arg(i), traffic.updates.at(i));
    written = written && write(folder, "fuzz_client", "session", clientSession(traffic));
    written = written && write(folder, "fuzz_server", "one-seat", serverGame(traffic, 1, 1));
    written = written && write(folder, "fuzz_server", "three-seats-one-human", serverGame(traffic, 3, 1));
    written = written && write(folder, "fuzz_server", "four-seats-three-humans", serverGame(traffic, 4, 3));

    const QList<QByteArrayList> commandLines = {
        {"--maxplayers", "4", "--bots", "1", "--rounds", "5"},
        {"--port", "7321", "--maxplayers", "4", "--bots", "3"},
        {"-p7400", "-b", "127.0.0.1", "-m", "3", "--nocolorblocks"},
        {"-h"},
        {"--port=80", "-hr", "0", "stray"},
    };
    for (int i = 0; i < commandLines.size(); ++i) {
        // The first byte holds the parser's settings: verbose, as the server runs it.
        written = written
            && write(folder, "fuzz_options", QStringLiteral("command-line-%1").arg(i + 1),
                     '\x01' + commandLines.at(i).join('\0'));
    }
    enet_deinitialize();
    return written ? 0 : 1;
}
