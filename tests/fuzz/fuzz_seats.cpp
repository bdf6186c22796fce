// SPDX-License-Identifier: GPL-3.0-or-later
// The server's handshake and seat table under any sequence of connects,
// first messages, leaves, silent deaths, rejoins and watchers, with the
// table checked after every action. The input is a script: a first byte
// sets the game up (seats, bots, rejoin window, watcher places); every later
// byte is one action of one of the players' machines or of the clock. The
// server waits for its players in its own loop and then runs its ticks; the
// machines are ENet hosts in this process on the in-memory loopback, and
// between two looks of the waiting server at its host the script acts.

#include "audio/audiomanager.h"
#include "console.h"
#include "fuzzapplication.h"
#include "fuzzinput.h"
#include "fuzzscripts.h"
#include "loopback.h"
#include "model/map.h"
#include "net/handshake.h"
#include "net/transport.h"
#include "server.h"
#include "virtualclock.h"

#include <QTimer>
#include <QVector>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace SeatScript;

constexpr int Machines = 6;
constexpr unsigned SeatChoices[] = {1, 3, 4};
constexpr qint64 RejoinWindows[] = {0, 1000, 10000, 60000};
constexpr enet_uint16 GamePort = 7000;
constexpr qint64 WaitStepMsec = 100;

[[noreturn]] void broken(const char *rule)
{
    std::fprintf(stderr, "Seat table broken: %s\n", rule);
    std::abort();
}

// A player's machine and what the server told its current connection.
struct Machine {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    // Where its connections come from.
    ENetAddress address{};
    QByteArray token;
    bool toldInit = false;
    bool toldSpectator = false;
    Color toldColor = Color::None;
};

// The server as its start-up leaves it before it waits for its players.
class SeatedServer : public Server
{
public:
    SeatedServer(unsigned seats, unsigned bots, qint64 rejoinWindow, unsigned watchers)
    {
        settings.port = GamePort;
        settings.discoveryEnabled = false;
        settings.maxPlayers = seats;
        settings.bots = bots;
        settings.rounds = 1;
        settings.rejoinSeconds = static_cast<unsigned>(rejoinWindow / 1000);
        seatTable.rejoins().setWindow(rejoinWindow);
        settings.maxSpectators = watchers;
        seed = 1;
        // A round in a strip of eight cells, which costs next to nothing.
        for (int x = 0; x < MapWidth; ++x) {
            for (int y = 0; y < MapHeight; ++y)
                roundMaze[x][y] = y == 0 && x < 8 ? 0 : Cell::Point;
        }
        tickTimer = new QTimer(this);
        setSeatOrder();
    }

    using Server::lookForPlayers;
    using Server::openSeats;
    bool gameBegan() const { return began; }
    void begin()
    {
        began = true;
        beginGame();
    }
    void stop() { shutDown(SIGTERM); }

    using Server::tick;

    // Every rule of the seat table that holds at any moment. Colours are
    // bits, so sets of them are masks.
    void check(const QVector<Machine> &machines) const
    {
        const QMap<ENetPeer *, Color> &clients = seatTable.players();
        const QList<Color> &botColors = seatTable.bots();
        const QList<ENetPeer *> &spectators = seatTable.spectators();
        quint32 seats = 0;
        for (unsigned seat = 0; seat < settings.maxPlayers; ++seat)
            seats |= colorBits(playerColors[seat]);
        quint32 held = 0;
        for (auto seat = clients.cbegin(); seat != clients.cend(); ++seat) {
            const quint32 bit = colorBits(seat.value());
            if (bit == 0 || (bit & ~seats))
                broken("a peer holds a colour that is no seat of the game");
            if (held & bit)
                broken("two peers hold one seat");
            held |= bit;
            if (seat.key()->state == ENET_PEER_STATE_DISCONNECTED)
                broken("a seat is held by a connection that is gone");
            if (spectators.contains(seat.key()))
                broken("a spectator holds a seat");
            if (session.expectsFirstMessage(seat.key()))
                broken("a seated peer is still expected to send its first message");
            if (!session.hasTraffic(seat.key()))
                broken("a seated peer has no traffic record");
        }
        quint32 bots = 0;
        for (Color color : botColors) {
            const quint32 bit = colorBits(color);
            if (bit == 0 || (bit & ~seats))
                broken("a bot plays a colour that is no seat of the game");
            if (bots & bit)
                broken("a colour is a bot twice");
            if (held & bit)
                broken("a colour is a bot and a player at once");
            bots |= bit;
        }
        if (clients.size() + botColors.size() > static_cast<int>(settings.maxPlayers))
            broken("more players and bots than seats");
        if (began && clients.size() + botColors.size() != static_cast<int>(settings.maxPlayers))
            broken("a seat of a running game is neither a player nor a bot");
        if (spectators.size() > static_cast<int>(settings.maxSpectators))
            broken("more spectators than places to watch");
        for (int i = 0; i < spectators.size(); ++i) {
            if (spectators.indexOf(spectators.at(i), i + 1) >= 0)
                broken("a spectator is counted twice");
            if (spectators.at(i)->state == ENET_PEER_STATE_DISCONNECTED)
                broken("a spectator's connection is gone");
        }
        // Before the game begins a seat its player left stays free for the
        // player's token; once it runs, a bot keeps every such seat.
        if (began && seatTable.rejoins().awaitsRejoin() && botColors.isEmpty())
            broken("a seat of a running game waits for its player to rejoin but no bot keeps it");
        if (seatTable.names().names().size() != static_cast<int>(settings.maxPlayers))
            broken("the seat names do not match the seats");

        // What each machine was told agrees with the table.
        for (const Machine &machine : machines) {
            if (!machine.peer || machine.peer->state != ENET_PEER_STATE_CONNECTED || !machine.toldInit)
                continue;
            for (size_t i = 0; i < session.host()->peerCount; ++i) {
                ENetPeer *peer = &session.host()->peers[i];
                if (peer->state != ENET_PEER_STATE_CONNECTED || peer->address.port != machine.address.port
                    || peer->connectID != machine.peer->connectID)
                    continue;
                const auto seat = clients.constFind(peer);
                if (machine.toldSpectator && seat != clients.constEnd())
                    broken("a machine told it watches holds a seat");
                if (!machine.toldSpectator && seat != clients.constEnd() && seat.value() != machine.toldColor)
                    broken("a machine holds another seat than the one it was given");
            }
        }
    }

private:
    bool began = false;
};

class Table
{
public:
    explicit Table(FuzzInput &script)
        : input(script)
    {
    }

    ~Table()
    {
        Loopback::setTurn({});
        for (const Machine &machine : qAsConst(machines))
            enet_host_destroy(machine.host);
    }

    void play()
    {
        const uint8_t setup = input.byte();
        const unsigned seats = SeatChoices[setup % 3];
        const unsigned bots = (setup >> 2) % seats;
        enet_address_set_host_ip(&serverAddress, "127.0.0.1");
        serverAddress.port = GamePort;
        machines.resize(Machines);
        for (int i = 0; i < Machines; ++i) {
            Machine &machine = machines[i];
            machine.host = enet_host_create(nullptr, 1, 1, 0, 0);
            if (!machine.host || enet_socket_get_address(machine.host->socket, &machine.address) != 0)
                std::abort();
            // ENet seeds the ids of a host's connections from its address in
            // memory and the time of day; the same ids in every run make a
            // finding repeat.
            machine.host->randomSeed = static_cast<enet_uint32>(i) << 24;
        }

        // It closes the connections and the host when it goes.
        SeatedServer server(seats, bots, RejoinWindows[(setup >> 4) % 4], setup >> 6);
        // While the server waits for its players, each of its looks at the
        // host follows one action; an input that ends first stops the server.
        Loopback::setTurn([this](ENetSocket) { serviceMachines(); });
        if (!server.openSeats())
            std::abort();
        while (server.lookForPlayers()) {
            serviceMachines();
            if (input.atEnd()) {
                server.stop();
                break;
            }
            act(server);
            server.check(machines);
            VirtualClock::clock().advance(WaitStepMsec);
        }
        if (input.atEnd())
            return;
        server.begin();
        server.check(machines);
        while (!input.atEnd()) {
            act(server);
            serviceMachines();
            server.check(machines);
        }
    }

private:
    void act(SeatedServer &server)
    {
        const uint8_t code = input.byte();
        Machine &machine = machines[(code / ActionCount) % Machines];
        switch (code % ActionCount) {
        case ConnectPlain:
            connectMachine(machine, ConnectData::Plain);
            break;
        case ConnectAnnounced:
            connectMachine(machine, ConnectData::SendsFirstMessage);
            break;
        case FirstMessage:
            sendFirstMessage(machine);
            break;
        case Leave:
            if (machine.peer)
                enet_peer_disconnect(machine.peer, 0);
            break;
        case Vanish:
            if (machine.peer)
                enet_peer_reset(machine.peer);
            machine.peer = nullptr;
            break;
        case Tick:
            VirtualClock::clock().advance(SharedFacts::TickMsec);
            if (server.gameBegan())
                server.tick();
            break;
        case Wait:
            VirtualClock::clock().advance(WaitStepMsec * input.byte());
            if (server.gameBegan())
                server.tick();
            break;
        }
    }

    void connectMachine(Machine &machine, enet_uint32 data)
    {
        if (machine.peer)
            return;
        machine.peer = enet_host_connect(machine.host, &serverAddress, 1, data);
        machine.toldInit = false;
        machine.toldSpectator = false;
        machine.toldColor = Color::None;
    }

    void sendFirstMessage(Machine &machine)
    {
        const uint8_t kind = input.byte();
        ProtoBuf::ClientUpdate hello;
        hello.set_new_direction(0);
        QByteArray message;
        switch (kind % 4) {
        case 0:
            message = *serializeMessage(hello);
            break;
        case 1:
            hello.set_rejoin_token(machine.token.toStdString());
            message = *serializeMessage(hello);
            break;
        case 2:
            hello.set_rejoin_token(machines.at((kind / 4) % Machines).token.toStdString());
            message = *serializeMessage(hello);
            break;
        default:
            message = input.chunk();
            break;
        }
        if (machine.peer && machine.peer->state == ENET_PEER_STATE_CONNECTED)
            sendPacket(message, machine.peer, machine.host);
    }

    // The machines take in what the server sent: the Init of each new
    // connection, which they remember, and the disconnects.
    void serviceMachines()
    {
        for (Machine &machine : machines) {
            ENetEvent event;
            while (enet_host_service(machine.host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (!machine.toldInit)
                        takeInit(machine, event.packet);
                    enet_packet_destroy(event.packet);
                } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                    machine.peer = nullptr;
                }
            }
        }
    }

    static void takeInit(Machine &machine, const ENetPacket *packet)
    {
        ProtoBuf::Init init;
        if (!init.ParseFromArray(packet->data, static_cast<int>(packet->dataLength)))
            return;
        machine.toldInit = true;
        machine.toldSpectator = init.spectator();
        machine.toldColor = static_cast<Color>(init.color() & ColorMask);
        if (init.has_rejoin_token())
            machine.token = QByteArray::fromStdString(init.rejoin_token());
    }

    FuzzInput &input;
    ENetAddress serverAddress{};
    QVector<Machine> machines;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication::ensure(true);
    AudioManager::instance();
    setProgressLinesShown(false);
    Loopback::reset();
    FuzzInput input(data, size);
    {
        Table table(input);
        table.play();
    }
    FuzzApplication::settle();
    return 0;
}
