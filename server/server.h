// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVER_H
#define SERVER_H

#include "bots/botlevel.h"
#include "chompo.pb.h"
#include "compactupdates.h"
#include "connectgate.h"
#include "gridcell.h"
#include "handshakewatch.h"
#include "model/color.h"
#include "model/direction.h"
#include "model/gamerandom.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "net/disconnectreason.h"
#include "net/discovery.h"
#include "net/transport.h"
#include "peerratelimiter.h"
#include "ratelimitedlog.h"
#include "recording.pb.h"
#include "rejoinregistry.h"
#include "seatnames.h"
#include "servermetrics.h"
#include "servicenotifier.h"
#include "settings/serversettings.h"
#include "sharedfacts.h"
#include "tickschedule.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QVarLengthArray>

#include <enet/enet.h>

class Actor;
class DirectoryAnnouncer;
class DiscoveryResponder;
class GameRecorder;
class GameEntity;
class HomeHosting;
class QEventLoop;
class QSocketNotifier;
class QTimer;

// What the server keeps about one peer's traffic.
struct PeerTraffic {
    PeerRateLimiter limiter;
    RateLimitedLog log;
};

// A connection has this long to finish its handshake, and a refused client
// to leave, in ms.
constexpr int HandshakeLimit = 4000;
// A connected client has this long to send its first message, in ms. On a
// lossy link ENet resends a message 0.5, 1.5, 3.5 and 7.5 s after its first
// try: at 30 % loss four tries in a row are lost for about one client in a
// hundred and twenty, five for one in four hundred.
constexpr int FirstMessageLimit = 8000;
// A first message that came before the connection stood was refused by
// ENet; its client resends it after doubling waits (0.5, 1.5, 3.5, 7.5, 15.5
// and 31.5 s after the first try, then gives up), which a lossy link may
// need to the last, in ms.
constexpr int ResentFirstMessageLimit = 32000;

// At the end the server waits at most this long, in ms, for the peers it
// still hears from to acknowledge what they were sent and its goodbye. At
// 30 % loss either way a packet takes ENet seven tries or more about once
// in a hundred, and the seventh goes out almost 10 s after the first.
constexpr int GoodbyeWait = 20000;

// A coloured block is told to fade this many ticks before it turns plain:
// two seconds.
constexpr unsigned FadingTicks = 8;

// Hosts one game: seats the players and bots, runs the tick, resolves
// every step on its own scene and broadcasts the resulting cell words.
class Server : public SceneHolder
{
    Q_OBJECT

public:
    explicit Server(QObject *parent = nullptr);
    ~Server() override;

    // Reads the options of the running program. False after a help request
    // or an invalid option, which has then been reported.
    bool parseCommandline();
    // Opens the host, waits until every human seat is taken and starts the
    // first round. False when the host could not be created.
    bool run();
    // Records the game to a new file in the directory once it begins.
    void recordTo(const QString &directory);
    // The recording that --verify asked to check; empty otherwise.
    QString verifyFile() const;

    // What a recording needs to play the game again from its start: the
    // options, the seed and the seats as the first round begins.
    ProtoBuf::RecordingHeader recordingHeader() const;
    // Sets this server up as the header says, in place of its options.
    void restore(const ProtoBuf::RecordingHeader &header);

signals:
    // The inputs and turns of the game, in the order they are handled,
    // and every update sent: what a recording holds.
    void tickBegan(quint64 tick);
    void inputConsumed(int seat, const QByteArray &update);
    void seatTurnedIntoBot(int seat);
    void seatGivenBack(int seat);
    void playBegan();
    void roundOver();
    void updateSent(const QByteArray &update);

public slots:
    // Ends the game at once on a termination signal: every peer is told
    // the server shuts down, and the program exits with status 0.
    void shutDown(int signalNumber);

protected slots:
    void tick();
    // Hands what the host received to the handlers below, within a fixed
    // budget per tick.
    virtual void readClientUpdates();
    // Passes one host event to the handler of its kind.
    void processClientUpdate(ENetEvent *event);
    void startGame();
    void stopGame(bool delay);
    void stopGame();
    void setFinishRound();
    // A seat's colour is played by the computer from now on; its player may
    // come back within the rejoin window unless keepForRejoin is false.
    void turnIntoBot(Color color, bool keepForRejoin = true);
    // A bot's seat is played by its returning player again.
    void giveSeatBack(Color color);

private slots:
    void tickDue();
    // Something arrived, or ENet or a connection is due: while the seats are
    // being filled one look at the host, the last of which ends the wait; in
    // play a read of the socket for a link that is catching up.
    void hostWoke();
    // What a tick tells the service manager and the metrics.
    void noteTick();
    void writeMetrics();

protected:
    // Opens the host and the seats, then waits in the event loop until every
    // human seat is taken or the server is told to stop.
    bool waitForClients();
    // Opens the host and the seats. False when the host could not be created.
    bool openSeats();
    // Hands what the host has received so far to the game while the seats
    // are open, without waiting. True while seats are still to be taken.
    bool lookForPlayers();
    // Reads the socket and sends what is due without waiting, the
    // acknowledgements read before ENet takes their packets for lost. True
    // when a packet was lost: still unacknowledged after its resend time.
    bool serviceHost();
    // Bounds ENet's growing waits before a resend (MaxResendWait).
    void capResendWaits();
    // Wakes the server between ticks for a while after a loss.
    void followLosses(bool lost);
    // The first eating order: the seats in their order.
    void setSeatOrder();
    // Seeds the game's generator and starts the first round.
    void beginGame();
    // A new connection, with the data word of its connect (net/handshake.h).
    void clientConnected(ENetPeer *peer, enet_uint32 data);
    // A message from a peer: the first message of a connection that
    // announced one, or a seated player's wish for its direction.
    void clientMessage(ENetPeer *peer, const QByteArray &payload);
    // A player's valid message, handed to the game and told to the recording.
    void consumeClientUpdate(Color color, const ProtoBuf::ClientUpdate &update);
    // What the game does with a player's message: its name and its wish
    // for a direction.
    void applyClientUpdate(Color color, const ProtoBuf::ClientUpdate &update);
    // A peer has gone: its seat, if it has one, is played by a bot.
    void clientDisconnected(ENetPeer *peer);
    // Seated peers that have not answered for a while are taken for gone.
    void dropSilentClients();
    void sendUpdate(const Map &map, bool firstPacket);
    // The update of a tick outside play: an empty grid and the scores.
    void sendPauseUpdate();
    // Gives the peer its place: the seat its token names, a free seat while
    // the seats are being filled, a spectator place, or none at all.
    // announced: the client sent a first message, so it can watch and rejoin.
    void admit(ENetPeer *peer, const QByteArray &token, bool announced);
    // Drops the connections whose handshake has overrun its time and closes
    // the rejoin windows that have run out.
    void watchConnections();
    // A new maze, a new eating order and the opening sound; play begins
    // when the sound has finished.
    void startRound();
    // Puts value into a random cell that holds neither an item nor an
    // actor, now and then. True, with the cell, when one was chosen.
    bool addRandomPoint(Map &map, unsigned value, QPoint *placed);
    // Lets expired coloured blocks turn plain and now and then colours one,
    // at once or, when the game announces its colourings, the announced
    // ticks later.
    void colorizeBlocks(Map &map);
    // Fields 8 and 9 of MapUpdate: the colourings to come and the coloured
    // blocks that turn plain within FadingTicks.
    ProtoBuf::MapUpdate blockCountdowns() const;
    // Gives the block its colour for duration ticks.
    void colorBlock(Map &map, const QPoint &cell, Color color, unsigned duration);
    // Lets the computer choose the wanted direction of a bot's figure.
    void botCalculate(Actor *figure);
    // Lets every bot choose, in the order of botColors, at the bots' level.
    void moveBots();
    // One step of every figure that has a wish, as a fresh grid of what
    // happened.
    Map calculateUpdates();

    // Starts the round's tick schedule afresh: tick n of the round is due n
    // tick lengths after the round began, however late the ticks before it
    // ran, so the broadcasts never drift within a round.
    void startTicking();

    // The seats the computer plays.
    unsigned numBots() const;

    // The cell an actor stands in.
    static QPoint actorCell(const Actor *actor);

    ENetHost *host = nullptr;
    QMap<ENetPeer *, Color> clients;
    QMap<ENetPeer *, PeerTraffic> traffic;
    // The clock of the traffic limits.
    QElapsedTimer uptime;
    // What the game is set up with: the options, or a recording's header.
    ServerSettings settings;
    QList<Color> botColors;
    QMap<Color, Direction> actorMovements;
    // The last wish of each player received outside play.
    QMap<Color, Direction> pendingMovements;
    ProtoBuf::MapUpdate updatePacket;
    // The maze every round starts from, before the figures and the points
    // are placed.
    Map roundMaze = Map::defaultMaze();
    QList<QPoint> blocks;
    QMap<GridCell, unsigned> coloredBlocks;
    // A colouring drawn but not made yet: its block stays plain and out of
    // blocks until ticksLeft has counted down to 0.
    struct ComingColoring {
        QPoint cell;
        Color color;
        unsigned duration;
        unsigned ticksLeft;
    };
    QList<ComingColoring> comingColorings;
    // The peers that connected with ConnectData::ReadsBlockCountdowns.
    QSet<ENetPeer *> countdownReaders;
    // The peers that connected with ConnectData::ReadsCompactUpdates.
    CompactUpdates compactUpdates;
    unsigned currentRound = 0;
    bool seatsOpen = false;
    bool running = false;
    bool finishRoundPending = false;
    bool shuttingDown = false;
    // Told to every peer when the connections are closed.
    DisconnectReason closingReason = DisconnectReason::Unspecified;
    // The longest wait for acknowledgements before the goodbye, in ms.
    int goodbyeWait = GoodbyeWait;
    QTimer *tickTimer = nullptr;
    // Ticks run so far, the first one numbered 1.
    quint64 ticksRun = 0;
    GameRecorder *recorder = nullptr;
    SeatNames seatNames;
    DiscoveryResponder *discovery = nullptr;
    // Lists the game with the directories of --announce; none without.
    DirectoryAnnouncer *announcer = nullptr;
    // Forwards the game port on the home router with --upnp; none without.
    HomeHosting *hosting = nullptr;
    QList<ENetPeer *> spectators;
    RejoinRegistry rejoins;
    HandshakeWatch handshakes;
    ConnectGate connectGate;
    // Every random choice of the game; seeded with seed when it starts.
    GameRandom gameRandom;
    quint64 seed;
    // The bytes of the last update sent.
    SharedBytes lastUpdateBytes;

private:
    // Answers players looking for games, on the address the game listens on.
    void openDiscovery();
    ProtoBuf::DiscoveryAnswer discoveryAnswer() const;
    // Where a figure stands before a tick and where its step takes it.
    struct FigureStep {
        QPoint from;
        QPoint to;
    };
    // The step of one figure: its wish, else the way it is already going,
    // else it stops and loses the wish. What it enters on the way (points,
    // a coloured block) is written to the words.
    FigureStep stepFigure(Actor *figure, Direction wish, Map &words);
    // Whether the figure may go that way from its cell; if the next cell
    // holds an item it may enter, it enters it.
    bool tryDirection(Actor *figure, const QPoint &from, Direction direction, QPoint *to, Map &words);
    void enterItem(Actor *figure, GameEntity *item, const QPoint &cell, Map &words);
    // Moves the figures one after the other and settles every meeting by
    // the eating order: one eats the other, or the figure that ran into
    // another stays where it was.
    // The steps of a tick in the order of their colours, one per figure.
    struct ColorStep {
        Color color;
        FigureStep step;
    };
    using FigureSteps = QVarLengthArray<ColorStep, sizeof(playerColors) / sizeof(playerColors[0])>;
    void settleMeetings(const FigureSteps &steps, Map &words);

    // Disconnects a peer that floods the server or sends only garbage; a
    // seated one's seat is played by a bot.
    void cutOff(ENetPeer *peer);
    // Cuts off the peers that sent more than ENet holds for a peer unread.
    void cutOffOverflowingPeers();
    // Tells each peer that has acknowledged all it was sent that the server
    // goes, and lets the peers that have gone silent go at once. True while a
    // peer is still waiting for its goodbye or has not acknowledged it.
    bool sayGoodbyes();
    void closeConnections();
    void scheduleNextTick();
    void seatNewPlayer(ENetPeer *peer, bool canRejoin);
    // The first seat that neither a player nor a bot holds.
    Color freeSeat() const;
    // A player left before the game began: its seat is nobody's.
    void freeUnplayedSeat(Color color);
    void takeSeat(ENetPeer *peer, Color color);
    void rejoinSeat(ENetPeer *peer, Color color);
    void addSpectator(ENetPeer *peer);
    void refuse(ENetPeer *peer, DisconnectReason reason);
    void dropSpectator(ENetPeer *peer, const QString &why);
    void sendInit(ENetPeer *peer, Color color, bool canRejoin);
    // The round as it stands, to a peer that joins it.
    void sendSnapshot(ENetPeer *peer);
    void addScores(ProtoBuf::MapUpdate &update) const;
    // Which round of how many the snapshot belongs to. The round's first
    // update, which every peer and every recording gets, stays as it was.
    void addRoundCount(ProtoBuf::MapUpdate &update) const;
    // Whether the update carries the scores as they stand.
    bool holdsScores(const ProtoBuf::MapUpdate &update) const;
    // Sends the bytes of an update to every player and spectator; the peers
    // that read the block countdowns get countedBytes where those are given.
    void broadcastUpdate(const SharedBytes &bytes, const SharedBytes &countedBytes = SharedBytes());
    void receiveFirstMessage(ENetPeer *peer, const QByteArray &payload);
    // The lobby of a waiting game (serverlobby.cpp): the starting client's
    // secret, the seats as the clients that asked for them see them, and
    // what the starting client asks for.
    void readStarterSecret();
    void watchLobby(ENetPeer *peer);
    void publishLobby();
    ProtoBuf::MapUpdate lobbyUpdate() const;
    // True when the message was a lobby request, taken or refused.
    bool takeLobbyRequest(ENetPeer *peer, const ProtoBuf::ClientUpdate &update);
    void startNow();
    int openingPauseLeft() const;
    // The status line and the watchdog's ping, while waiting and while playing.
    void reportToService();
    QString statusLine() const;
    // What the status line tells, as last reported.
    struct StatusFacts {
        unsigned humans = 0;
        unsigned bots = 0;
        unsigned round = 0;
        bool seatsOpen = false;
        bool operator==(const StatusFacts &other) const
        {
            return humans == other.humans && bots == other.bots && round == other.round && seatsOpen == other.seatsOpen;
        }
    };
    StatusFacts reportedStatus{~0U, ~0U, ~0U, false};
    // Where the bind of the host failed and why.
    QString hostFailure(bool addressUsable) const;

    QElapsedTimer tickClock;
    TickSchedule tickSchedule{SharedFacts::TickMsec};

    // While the seats are open: arrivals on the host's socket and the next
    // moment ENet or a connection needs a look wake the server.
    QSocketNotifier *arrivals = nullptr;
    QTimer *lookTimer = nullptr;
    QEventLoop *seating = nullptr;
    bool catchingUp = false;
    // When a packet was last lost, on the uptime clock; -1 before any.
    qint64 lastLoss = -1;
    // When the next look is due, in ms from now; -1 when only an arrival
    // needs one.
    int nextLookIn() const;
    void scheduleLook();

    // The last player has gone and the server waits for a rejoin.
    bool lingering = false;
    // Runs during a round's opening pause.
    QElapsedTimer openingPause;

    // The bytes of the last pause update while nothing but its scores could
    // make the next one differ.
    SharedBytes pauseBytes;
    ServiceNotifier service;
    ServerMetrics metrics;

    QByteArray starterSecret;
    // The peers that show the lobby, and those whose lobby request was
    // refused and logged.
    QSet<const ENetPeer *> lobbyWatchers;
    QSet<const ENetPeer *> lobbyRefused;
    QByteArray lastLobbyBytes;
};

#endif // SERVER_H
