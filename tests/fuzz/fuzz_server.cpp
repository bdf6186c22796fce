// SPDX-License-Identifier: GPL-3.0-or-later
// The server's handling of any sequence of peer events and packets, through
// its real tick and its real ENet host. The input is a script: a first byte
// sets up the game, the next one seeds the random generator; every later
// byte is one action of the players' machines (connect, key messages,
// garbage, floods, a graceful or a silent leave) or of the server's clock
// (a tick, the end of a sound). The players are ENet hosts in this process
// on the in-memory loopback; seats are taken as the server's waiting for
// clients takes them, then the rounds run as the event loop would run them,
// on the virtual clock, in a small part of the maze.

#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "console.h"
#include "fuzzapplication.h"
#include "fuzzinput.h"
#include "fuzzscripts.h"
#include "loopback.h"
#include "model/map.h"
#include "net/transport.h"
#include "server.h"
#include "virtualclock.h"

#include <QTimer>
#include <QVector>

#include <cstdlib>

namespace {

using namespace ServerScript;

constexpr quint32 KeyCodes[] = {0, 1024, 2048, 4096, 8192};
constexpr enet_uint16 GamePort = 7000;
constexpr int MaxSeatingLooks = 100;
constexpr int SeatingLookMsec = 100;
// The part of the built-in maze a game is played in.
constexpr int ArenaWidth = 7;
constexpr int ArenaHeight = 5;

// A window of the built-in maze, chosen by the byte, and open floor without
// points around it: a round then starts with a few dozen items instead of
// some six hundred, which would cost most of a run to build and tear down.
// The window has a free cell for every figure.
Map arena(uint8_t choice, unsigned figures)
{
    static const Map maze = Map::defaultMaze();
    const int left = choice % (MapWidth - ArenaWidth + 1);
    const int top = choice % (MapHeight - ArenaHeight + 1);
    Map result;
    // A round start turns these into open floor, and open floor into points.
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y)
            result[x][y] = Cell::Point;
    }
    unsigned freeCells = 0;
    for (int x = left; x < left + ArenaWidth; ++x) {
        for (int y = top; y < top + ArenaHeight; ++y) {
            result[x][y] = maze[x][y];
            freeCells += maze[x][y] == 0;
        }
    }
    for (int x = left; x < left + ArenaWidth && freeCells < figures; ++x) {
        for (int y = top; y < top + ArenaHeight && freeCells < figures; ++y) {
            if (result[x][y] != 0) {
                result[x][y] = 0;
                ++freeCells;
            }
        }
    }
    return result;
}

// A player's machine: an ENet host of one peer.
struct Player {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
};

// The server as its start-up leaves it before it waits for its players.
class FuzzedServer : public Server
{
public:
    FuzzedServer(unsigned seats, unsigned bots, unsigned roundCount, bool withColoredBlocks, uint8_t gameSeed)
    {
        settings.port = GamePort;
        settings.discoveryEnabled = false;
        seed = gameSeed;
        roundMaze = arena(gameSeed, seats);
        settings.maxPlayers = seats;
        settings.bots = bots;
        settings.rounds = roundCount;
        settings.coloredBlocks = withColoredBlocks;
        tickTimer = new QTimer(this);
        setSeatOrder();
    }

    using Server::beginGame;
    using Server::lookForPlayers;
    using Server::openSeats;
    using Server::tick;
};

class Game
{
public:
    explicit Game(FuzzInput &script)
        : input(script)
    {
    }

    ~Game()
    {
        Loopback::setTurn({});
        for (const Player &player : qAsConst(players))
            enet_host_destroy(player.host);
    }

    void play()
    {
        const uint8_t setup = input.byte();
        const unsigned seats = QVector<unsigned>{1, 3, 4}.at(setup % 3);
        const unsigned humans = 1 + (setup >> 2) % seats;
        const unsigned rounds = (setup >> 4) % 4;
        const bool coloredBlocks = setup & 0x40;
        const uint8_t seed = input.byte();

        enet_address_set_host_ip(&serverAddress, "127.0.0.1");
        serverAddress.port = GamePort;
        // One machine more than there are seats: it finds the game full, or
        // takes the place of a player who left.
        players.resize(static_cast<int>(humans) + 1);
        for (int i = 0; i < players.size(); ++i) {
            players[i].host = enet_host_create(nullptr, 1, 1, 0, 0);
            if (!players[i].host)
                std::abort();
            // ENet seeds the ids of a host's connections from its address in
            // memory and the time of day; the same ids in every run make a
            // finding repeat.
            players[i].host->randomSeed = static_cast<enet_uint32>(i) << 24;
        }

        {
            // It closes the connections and the host when it goes.
            FuzzedServer server(seats, seats - humans, rounds, coloredBlocks, seed);
            seatPlayers(server);
            Loopback::setTurn([this](ENetSocket) { serviceClients(); });
            server.beginGame();
            while (!input.atEnd())
                act(server);
        }
        FuzzApplication::settle();
    }

private:
    // Connects every player but the last; the server seats them in its
    // looks at its host while it waits for its players, which must end
    // within a few of them. Between two looks the players' machines answer,
    // and a look that found nothing costs as much time as a wait would.
    void seatPlayers(FuzzedServer &server)
    {
        for (int i = 0; i + 1 < players.size(); ++i)
            connectPlayer(players[i]);
        Loopback::setTurn([this](ENetSocket) { serviceClients(); });
        if (!server.openSeats())
            std::abort();
        for (int looks = 0; server.lookForPlayers(); ++looks) {
            if (looks > MaxSeatingLooks)
                std::abort();
            serviceClients();
            VirtualClock::clock().advance(SeatingLookMsec);
        }
    }

    void connectPlayer(Player &player)
    {
        if (!player.peer)
            player.peer = enet_host_connect(player.host, &serverAddress, 1, 0);
    }

    // What the players' machines do between the server's polls: answer,
    // acknowledge, and take in whatever the server sent.
    void serviceClients()
    {
        for (Player &player : players) {
            ENetEvent event;
            while (enet_host_service(player.host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
                else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                    player.peer = nullptr;
            }
        }
    }

    void send(Player &player, const QByteArray &bytes)
    {
        if (player.peer && player.peer->state == ENET_PEER_STATE_CONNECTED)
            sendPacket(bytes, player.peer, player.host);
    }

    QByteArray keyMessage()
    {
        const uint8_t choice = input.byte();
        ProtoBuf::ClientUpdate update;
        update.set_new_direction(choice < 5 * 40 ? KeyCodes[choice % 5] : choice);
        return *serializeMessage(update);
    }

    void act(FuzzedServer &server)
    {
        const uint8_t code = input.byte();
        Player &player = players[(code / ActionCount) % players.size()];
        switch (code % ActionCount) {
        case Tick:
            VirtualClock::clock().advance(SharedFacts::TickMsec);
            server.tick();
            break;
        case SoundEnds:
            // The round timer is the audio layer's player; its sound is over.
            emit AudioManager::instance()->audioPlayer()->finished();
            break;
        case Key:
            send(player, keyMessage());
            break;
        case Garbage:
            send(player, input.chunk());
            break;
        case Flood: {
            const QByteArray message = keyMessage();
            for (int count = 4 * (input.byte() % 64); count > 0; --count)
                send(player, message);
            break;
        }
        case Leave:
            if (player.peer)
                enet_peer_disconnect(player.peer, 0);
            break;
        case Vanish:
            // The machine dies: the server hears nothing more from it.
            if (player.peer)
                enet_peer_reset(player.peer);
            player.peer = nullptr;
            break;
        case Connect:
            connectPlayer(player);
            break;
        }
        serviceClients();
    }

    FuzzInput &input;
    ENetAddress serverAddress{};
    QVector<Player> players;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(true);
    AudioManager::instance();
    setProgressLinesShown(false);
    Loopback::reset();
    FuzzInput input(data, size);
    Game game(input);
    game.play();
    return 0;
}
