#include "server.h"

#include "console.h"
#include "gamerecorder.h"
#include "model/actor.h"
#include "net/recordingfile.h"
#include "optionparser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <cstring>
#include <limits>

namespace {

// The critical messages keep the debug stream's spacing: every item is
// followed by one space, a line break by none.
void reportInvalidOption(const QString &message)
{
    qCritical("%s", qPrintable(message));
}

constexpr qint64 TickLength = SharedFacts::TickMsec;

// A day at most: a seat kept longer is a seat given up.
constexpr unsigned MaxRejoinSeconds = 86400;
// Each spectator costs one more send per tick.
constexpr unsigned MaxSpectators = 64;

bool readUnsigned(const char *text, unsigned *result)
{
    bool ok = false;
    const unsigned value = QByteArray(text).toUInt(&ok, 10);
    if (ok)
        *result = value;
    return ok;
}

// A whole number from low to high; anything else is reported with the
// complaint, its %1 what was given and its %2 the highest number allowed.
bool readNumberIn(const char *text, unsigned low, unsigned high, const QString &complaint, unsigned *result)
{
    unsigned value = 0;
    if (readUnsigned(text, &value) && value >= low && value <= high) {
        *result = value;
        return true;
    }
    reportInvalidOption(complaint.arg(QString::fromLocal8Bit(text), QString::number(high)));
    return false;
}

} // namespace

Server::Server(QObject *parent)
    : SceneHolder(parent)
    , maxPlayers(static_cast<unsigned>(playerColorCount()))
    , handshakes(HandshakeLimit, ResentFirstMessageLimit)
    , seed(QRandomGenerator::system()->generate64())
{
    uptime.start();
    connect(this, &Server::tickBegan, this, &Server::noteTick);
    rejoins.setWindow(qint64(rejoinSeconds) * 1000);
}

Server::~Server()
{
    closeConnections();
    // The last counts stay for the collector, with the file's time.
    if (!metricsPath.isEmpty())
        writeMetrics();
}

bool Server::parseCommandline()
{
    OptionParser parser;
    parser.enableVerbose();

    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QStringList help;
    help << QStringLiteral("Usage: %1 [OPTION]").arg(name)
         << QStringLiteral("Usage: %1 -h").arg(name)
         << QString();
    parser.addValue("bind", 'b');
    help << QStringLiteral("  -b, --bind <bind_address>")
         << QStringLiteral("  Specifies the ip address on which the server listens for connections")
         << QStringLiteral("  Default: %1").arg(bindAddress.toString())
         << QString();
    parser.addValue("port", 'p');
    help << QStringLiteral("  -p, --port <port>")
         << QStringLiteral("  Specifies the port on which the server listens for connections")
         << QStringLiteral("  Default: %1").arg(port)
         << QString();
    parser.addValue("maxplayers", 'm');
    help << QStringLiteral("  -m, --maxplayers [1..%1]").arg(maxPlayers)
         << QStringLiteral("  Specifies the maximum number of players/chompos")
         << QStringLiteral("  Default: %1").arg(maxPlayers)
         << QString();
    parser.addValue("bots");
    help << QStringLiteral("  --bots [0..maxplayers-1]")
         << QStringLiteral("  Specifies the number of AI chompos/bots")
         << QStringLiteral("  Default: %1").arg(numBots)
         << QString();
    parser.addValue("bot-level");
    help << QStringLiteral("  --bot-level easy|normal|hard")
         << QStringLiteral("  Specifies how well the bots play")
         << QStringLiteral("  Default: %1").arg(botLevelName(botLevel))
         << QString();
    parser.addValue("rounds", 'r');
    parser.addFlag("nocolorblocks");
    help << QStringLiteral("  --nocolorblocks")
         << QStringLiteral("  Disable random colorized blocks")
         << QString()
         << QStringLiteral("  -r, --rounds [0 | 1..n]")
         << QStringLiteral("  Number of rounds to play")
         << QStringLiteral("  Default: %1").arg(rounds)
         << QString();
    parser.addFlag("help", 'h');
    help << QStringLiteral("  -h, --help")
         << QStringLiteral("  Prints this help message")
         << QString();
    parser.addValue("discovery-port");
    help << QStringLiteral("  --discovery-port <port>")
         << QStringLiteral("  Specifies the port on which the server answers players looking for games")
         << QStringLiteral("  Default: %1").arg(discoveryPort)
         << QString();
    parser.addFlag("no-discovery");
    help << QStringLiteral("  --no-discovery")
         << QStringLiteral("  Do not answer players looking for games")
         << QString();
    parser.addValue("rejoin-seconds");
    help << QStringLiteral("  --rejoin-seconds [0..%1]").arg(MaxRejoinSeconds)
         << QStringLiteral("  Seconds a dropped player may take to rejoin its seat, 0 turns rejoining off")
         << QStringLiteral("  Default: %1").arg(rejoinSeconds)
         << QString();
    parser.addValue("spectators");
    help << QStringLiteral("  --spectators [0..%1]").arg(MaxSpectators)
         << QStringLiteral("  Specifies the number of clients that may watch the game")
         << QStringLiteral("  Default: %1").arg(maxSpectators)
         << QString();
    parser.addValue("seed");
    help << QStringLiteral("  --seed <number>")
         << QStringLiteral("  Seeds the game's random choices: the same seed and the same moves play the same game")
         << QStringLiteral("  Default: a new random seed for every game")
         << QString();
    parser.addValue("record");
    help << QStringLiteral("  --record <directory>")
         << QStringLiteral("  Records the game as it is played to a new file in the directory")
         << QString();
    parser.addValue("metrics-file");
    help << QStringLiteral("  --metrics-file <file>")
         << QStringLiteral("  Writes the server's counts as OpenMetrics text to the file every 10 seconds")
         << QString();
    parser.addValue("verify");
    help << QStringLiteral("  --verify <file>")
         << QStringLiteral("  Plays a recorded game again, checks every update and prints the final scores");

    // The parser keeps pointers to its usage text and arguments, so both live
    // as long as it does.
    const QByteArray usage = (help.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLocal8Bit();
    parser.addUsageLine(usage.constData());

    QList<QByteArray> arguments;
    for (const QString &argument : QCoreApplication::arguments())
        arguments << argument.toLocal8Bit();
    QVector<const char *> argv;
    for (const QByteArray &argument : qAsConst(arguments))
        argv << argument.constData();
    argv << nullptr;
    parser.parseArguments(arguments.size(), argv.constData());

    if (parser.isSet("help") || parser.isSet('h')) {
        parser.showUsage();
        return false;
    }
    // An empty or absent value would silently keep the default: --verify
    // without a file would start a live game on every address.
    const QByteArray missing = parser.missingValue();
    if (!missing.isEmpty()) {
        reportInvalidOption(QStringLiteral("Invalid option: %1 \nThe option needs a value ").arg(QString::fromLocal8Bit(missing)));
        return false;
    }

    if (const char *value = parser.value("port")) {
        unsigned number = 0;
        if (!readNumberIn(value, 1, 65535, QStringLiteral("Invalid port-option: %1 \nPort must be between 1 and %2 "),
                          &number))
            return false;
        port = number;
    }
    if (const char *value = parser.value("bind")) {
        QHostAddress address;
        if (!address.setAddress(QString::fromLocal8Bit(value))) {
            reportInvalidOption(QStringLiteral("Invalid bind-option: %1 \nBind address must be an ip address ")
                                    .arg(QString::fromLocal8Bit(value)));
            return false;
        }
        bindAddress = address;
    }
    if (const char *value = parser.value("maxplayers")) {
        unsigned number = 0;
        if (!readNumberIn(value, 1, maxPlayers,
                          QStringLiteral("Invalid maxplayers-option: %1 \nMaxplayers must be between 1 and %2 "), &number))
            return false;
        maxPlayers = number;
        if (maxPlayers == 2) {
            reportInvalidOption(QStringLiteral("2 player game is not supported (who wins if a player gets eaten?) "));
            return false;
        }
    }
    if (const char *value = parser.value("bots")) {
        unsigned number = 0;
        if (!readNumberIn(value, 0, maxPlayers - 1,
                          QStringLiteral("Invalid numbots-options: %1 \nAI chompos/bots must be between 0 and %2 "), &number))
            return false;
        numBots = number;
    }
    if (const char *value = parser.value("bot-level")) {
        if (!botLevelFromName(QString::fromLocal8Bit(value), &botLevel)) {
            reportInvalidOption(QStringLiteral("Invalid bot-level-option: %1 \nBot level must be easy, normal or hard ")
                                    .arg(QString::fromLocal8Bit(value)));
            return false;
        }
    }
    if (const char *value = parser.value("rounds")) {
        unsigned number = 0;
        if (!readUnsigned(value, &number)) {
            reportInvalidOption(QStringLiteral("Invalid number of rounds:  %1 \n").arg(QString::fromLocal8Bit(value)));
            return false;
        }
        rounds = number;
    }
    if (const char *value = parser.value("rejoin-seconds")) {
        unsigned number = 0;
        if (!readNumberIn(value, 0, MaxRejoinSeconds,
                          QStringLiteral("Invalid rejoin-seconds-option: %1 \nRejoin seconds must be between 0 and %2 "),
                          &number))
            return false;
        rejoinSeconds = number;
        rejoins.setWindow(qint64(rejoinSeconds) * 1000);
    }
    if (const char *value = parser.value("spectators")) {
        unsigned number = 0;
        if (!readNumberIn(value, 0, MaxSpectators,
                          QStringLiteral("Invalid spectators-option: %1 \nSpectators must be between 0 and %2 "), &number))
            return false;
        maxSpectators = number;
    }

    if (const char *value = parser.value("discovery-port")) {
        unsigned number = 0;
        if (!readNumberIn(value, 1, 65535,
                          QStringLiteral("Invalid discovery-port-option: %1 \nPort must be between 1 and %2 "), &number))
            return false;
        discoveryPort = number;
    }
    discoveryEnabled = !parser.isSet("no-discovery");
    if (const char *value = parser.value("seed")) {
        bool ok = false;
        const quint64 number = QByteArray(value).toULongLong(&ok, 10);
        if (!ok) {
            reportInvalidOption(QStringLiteral("Invalid seed-option: %1 \nSeed must be a number between 0 and %2 ")
                                    .arg(QString::fromLocal8Bit(value))
                                    .arg(std::numeric_limits<quint64>::max()));
            return false;
        }
        seed = number;
    }
    if (const char *value = parser.value("record")) {
        const QString directory = QString::fromLocal8Bit(value);
        const QFileInfo info(directory);
        if (!info.isDir() || !info.isWritable()) {
            reportInvalidOption(QStringLiteral("Invalid record-option: %1 \nRecord needs a directory the server may write to ")
                                    .arg(directory));
            return false;
        }
        recordTo(directory);
    }
    if (const char *value = parser.value("metrics-file")) {
        metricsPath = QString::fromLocal8Bit(value);
        const QFileInfo folder(QFileInfo(metricsPath).absolutePath());
        if (!folder.isDir() || !folder.isWritable()) {
            reportInvalidOption(QStringLiteral("Invalid metrics-file-option: %1 \nMetrics file needs a folder the server may write to ")
                                    .arg(metricsPath));
            return false;
        }
    }
    if (const char *value = parser.value("verify"))
        verifyPath = QString::fromLocal8Bit(value);

    setProperty("coloredblocks", !parser.isSet("nocolorblocks"));
    return true;
}

void Server::recordTo(const QString &directory)
{
    recorder = new GameRecorder(directory, this);
    connect(this, &Server::tickBegan, recorder, &GameRecorder::recordTick);
    connect(this, &Server::inputConsumed, recorder, &GameRecorder::recordInput);
    connect(this, &Server::seatTurnedIntoBot, recorder, &GameRecorder::recordBot);
    connect(this, &Server::seatGivenBack, recorder, &GameRecorder::recordPlayerBack);
    connect(this, &Server::playBegan, recorder, &GameRecorder::recordPlayBegins);
    connect(this, &Server::roundOver, recorder, &GameRecorder::recordRoundOver);
    connect(this, &Server::updateSent, recorder, &GameRecorder::recordUpdate);
}

QString Server::verifyFile() const
{
    return verifyPath;
}

void Server::setSeatOrder()
{
    QList<Color> order;
    for (unsigned seat = 0; seat < maxPlayers; ++seat)
        order << playerColors[seat];
    order << order.first();
    setEatingOrder(order);
}

ProtoBuf::RecordingHeader Server::recordingHeader() const
{
    ProtoBuf::RecordingHeader header;
    header.set_format_version(RecordingFile::FormatVersion);
    header.set_seed(seed);
    header.set_max_players(maxPlayers);
    header.set_rounds(rounds);
    header.set_colored_blocks(property("coloredblocks").toBool());
    header.set_port(port);
    const QStringList names = seatNames.names();
    for (unsigned seat = 0; seat < maxPlayers; ++seat) {
        const Color color = playerColors[seat];
        ProtoBuf::RecordedSeat *recorded = header.add_seats();
        recorded->set_color(colorBits(color));
        recorded->set_bot(botColors.contains(color));
        recorded->set_name(names.value(static_cast<int>(seat)).toStdString());
        recorded->set_named(seatNames.isNamed(static_cast<int>(seat)));
        if (recorded->bot())
            recorded->set_player_name(seatNames.playerName(static_cast<int>(seat)).toStdString());
        if (pendingMovements.contains(color))
            recorded->set_pending_direction(directionToBits(pendingMovements.value(color), 0));
    }
    for (Color color : botColors)
        header.add_bot_seats(static_cast<quint32>(colorIndex(color)));
    if (botLevel != BotLevel::Normal)
        header.set_bot_level(botLevelName(botLevel).toStdString());
    return header;
}

void Server::restore(const ProtoBuf::RecordingHeader &header)
{
    seed = header.seed();
    maxPlayers = header.max_players();
    rounds = header.rounds();
    setProperty("coloredblocks", header.colored_blocks());
    port = header.port();
    setSeatOrder();
    QStringList names;
    QStringList players;
    QList<bool> named;
    for (int seat = 0; seat < header.seats_size(); ++seat) {
        const ProtoBuf::RecordedSeat &recorded = header.seats(seat);
        names << QString::fromStdString(recorded.name());
        players << QString::fromStdString(recorded.has_player_name() ? recorded.player_name() : recorded.name());
        named << recorded.named();
        if (recorded.has_pending_direction())
            pendingMovements[playerColors[seat]] = bitsToDirection(recorded.pending_direction(), Direction::None);
    }
    botColors.clear();
    for (quint32 seat : header.bot_seats())
        botColors << playerColors[seat];
    numBots = static_cast<unsigned>(botColors.size());
    botLevel = BotLevel::Normal;
    botLevelFromName(QString::fromStdString(header.bot_level()), &botLevel);
    seatNames.restore(names, players, named, static_cast<int>(numBots));
}

bool Server::run()
{
    setSeatOrder();

    // A coarse timer may fire 5 % late and lines the wake-ups of many
    // processes up; each shot is aimed at its own slot of the schedule.
    tickTimer = new QTimer(this);
    tickTimer->setTimerType(Qt::PreciseTimer);
    tickTimer->setSingleShot(true);
    connect(tickTimer, &QTimer::timeout, this, &Server::tickDue);

    printLine(QStringLiteral("[Server] Running server..."));
    printLine(QStringLiteral("[Server] Max players: %1").arg(maxPlayers));
    printLine(QStringLiteral("[Server] Number of bots: %1").arg(numBots));
    printLine(QStringLiteral("[Server] Number of rounds: %1").arg(rounds));

    if (!waitForClients())
        return false;

    if (shuttingDown) {
        // Told to stop before the game began: the event loop ends as soon
        // as it starts.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }
    // ENet sends what is due before it reads the socket: with the
    // acknowledgements read only at the next tick, an update would look lost
    // by then and go out again.
    auto *arrivals = new QSocketNotifier(host->socket, QSocketNotifier::Read, this);
    connect(arrivals, &QSocketNotifier::activated, this, &Server::readArrivals);
    beginGame();
    return true;
}

void Server::beginGame()
{
    gameRandom.seed(seed);
    printLine(QStringLiteral("[Server] Seed: %1").arg(seed));
    if (recorder)
        recorder->start(recordingHeader());
    connect(this, &SceneHolder::allPointsRemoved, this, &Server::setFinishRound);
    startRound();
}

void Server::shutDown(int signalNumber)
{
    printLine(QStringLiteral("[Server] Stopped by signal %1 (%2). Exiting...")
                  .arg(signalNumber)
                  .arg(QString::fromLocal8Bit(strsignal(signalNumber))));
    shuttingDown = true;
    closingReason = DisconnectReason::ServerShutdown;
    if (tickTimer)
        tickTimer->stop();
    QCoreApplication::quit();
}

void Server::startTicking()
{
    tickTimer->stop();
    tickClock.start();
    ticksScheduled = 0;
    scheduleNextTick();
}

void Server::tickDue()
{
    scheduleNextTick();
    tick();
}

void Server::scheduleNextTick()
{
    const qint64 now = tickClock.elapsed();
    ++ticksScheduled;
    // After a stall the slots already past are skipped rather than sent
    // in a burst.
    if (ticksScheduled * TickLength < now)
        ticksScheduled = now / TickLength + 1;
    tickTimer->start(static_cast<int>(ticksScheduled * TickLength - now));
}

void Server::readArrivals()
{
    enet_host_service(host, nullptr, 0);
}

void Server::noteTick()
{
    metrics.tickRan(uptime.elapsed());
    if (host)
        metrics.sampleHost(host);
    reportToService();
}

void Server::reportToService()
{
    service.setStatus(statusLine());
    service.feedWatchdog();
}

QString Server::statusLine() const
{
    const unsigned humans = static_cast<unsigned>(clients.size());
    if (seatsOpen)
        return QStringLiteral("Waiting for players: %1 of %2 seats").arg(humans).arg(maxPlayers - numBots);
    const QString round = rounds == 0 ? QStringLiteral("round %1").arg(currentRound + 1)
                                      : QStringLiteral("round %1 of %2").arg(currentRound + 1).arg(rounds);
    return QStringLiteral("%1 of %2 seats, %3").arg(humans).arg(maxPlayers).arg(round);
}

void Server::writeMetrics()
{
    ServerMetrics::Seats seats;
    seats.seats = maxPlayers;
    seats.humans = static_cast<unsigned>(clients.size());
    seats.bots = numBots;
    seats.watchers = static_cast<unsigned>(spectators.size());
    seats.round = seatsOpen ? 0 : currentRound + 1;
    if (rounds != 0)
        seats.round = qMin(seats.round, rounds);
    seats.rounds = rounds;
    const QString failure = ServerMetrics::write(metricsPath, metrics.text(seats, uptime.elapsed()));
    if (!failure.isEmpty())
        qWarning("[Server] Could not write the metrics file %s: %s", qPrintable(metricsPath), qPrintable(failure));
}

void Server::startGame()
{
    openingPause.invalidate();
    emit playBegan();
    running = true;
    for (auto wish = pendingMovements.cbegin(); wish != pendingMovements.cend(); ++wish)
        actorMovements[wish.key()] = wish.value();
    pendingMovements.clear();
}

void Server::setFinishRound()
{
    finishRoundPending = true;
}

QPoint Server::actorCell(const Actor *actor)
{
    const QPoint position = actor->pos().toPoint();
    return posToCell(position.x(), position.y());
}
