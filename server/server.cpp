// SPDX-License-Identifier: GPL-3.0-or-later
#include "server.h"

#include "console.h"
#include "gamerecorder.h"
#include "model/actor.h"
#include "net/recordingfile.h"
#include "settings/serveroptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <cstring>

Server::Server(QObject *parent)
    : SceneHolder(parent)
    , handshakes(HandshakeLimit, FirstMessageLimit, ResentFirstMessageLimit)
    , seed(QRandomGenerator::system()->generate64())
{
    uptime.start();
    rejoins.setWindow(qint64(settings.rejoinSeconds) * 1000);
}

Server::~Server()
{
    closeConnections();
    // The last counts stay for the collector, with the file's time.
    if (!settings.metricsFile.isEmpty())
        writeMetrics();
}

bool Server::parseCommandline()
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (readServerOptions(program, QCoreApplication::arguments(), &settings) != OptionsOutcome::Run)
        return false;
    rejoins.setWindow(qint64(settings.rejoinSeconds) * 1000);
    readStarterSecret();
    if (settings.seed)
        seed = *settings.seed;
    if (!settings.recordDirectory.isEmpty())
        recordTo(settings.recordDirectory);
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
    return settings.verifyFile;
}

void Server::setSeatOrder()
{
    QList<Color> order;
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat)
        order << playerColors[seat];
    order << order.first();
    setEatingOrder(order);
}

ProtoBuf::RecordingHeader Server::recordingHeader() const
{
    ProtoBuf::RecordingHeader header;
    header.set_format_version(RecordingFile::FormatVersion);
    header.set_seed(seed);
    header.set_max_players(settings.maxPlayers);
    header.set_rounds(settings.rounds);
    header.set_colored_blocks(settings.coloredBlocks);
    header.set_port(settings.port);
    const QStringList names = seatNames.names();
    for (unsigned seat = 0; seat < settings.maxPlayers; ++seat) {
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
    if (settings.botLevel != BotLevel::Normal)
        header.set_bot_level(botLevelName(settings.botLevel).toStdString());
    if (settings.blockWarningTicks > 0)
        header.set_block_warning_ticks(settings.blockWarningTicks);
    return header;
}

void Server::restore(const ProtoBuf::RecordingHeader &header)
{
    seed = header.seed();
    settings.seed = header.seed();
    settings.maxPlayers = header.max_players();
    settings.rounds = header.rounds();
    settings.coloredBlocks = header.colored_blocks();
    settings.port = header.port();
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
    settings.bots = numBots();
    settings.botLevel = BotLevel::Normal;
    botLevelFromName(QString::fromStdString(header.bot_level()), &settings.botLevel);
    settings.blockWarningTicks = header.block_warning_ticks();
    seatNames.restore(names, players, named, static_cast<int>(numBots()));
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
    printLine(QStringLiteral("[Server] Max players: %1").arg(settings.maxPlayers));
    printLine(QStringLiteral("[Server] Number of bots: %1").arg(settings.bots));
    printLine(QStringLiteral("[Server] Number of rounds: %1").arg(settings.rounds));

    if (!waitForClients())
        return false;

    if (shuttingDown) {
        // Told to stop before the game began: the event loop ends as soon
        // as it starts.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return true;
    }
    beginGame();
    return true;
}

void Server::beginGame()
{
    seatsOpen = false;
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
    tickSchedule.restart();
    scheduleNextTick();
}

void Server::tickDue()
{
    scheduleNextTick();
    tick();
}

void Server::scheduleNextTick()
{
    tickTimer->start(static_cast<int>(tickSchedule.delayToNext(tickClock.elapsed())));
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
    // The line follows the seats and the round alone: it is built only when
    // one of them has changed and a manager listens.
    const StatusFacts facts{static_cast<unsigned>(clients.size()), numBots(), currentRound, seatsOpen};
    if (service.isListening() && !(facts == reportedStatus)) {
        reportedStatus = facts;
        service.setStatus(statusLine());
    }
    service.feedWatchdog();
}

QString Server::statusLine() const
{
    const unsigned humans = static_cast<unsigned>(clients.size());
    if (seatsOpen)
        return QStringLiteral("Waiting for players: %1 of %2 seats").arg(humans).arg(settings.maxPlayers - numBots());
    const QString round = settings.rounds == 0
        ? QStringLiteral("round %1").arg(currentRound + 1)
        : QStringLiteral("round %1 of %2").arg(currentRound + 1).arg(settings.rounds);
    return QStringLiteral("%1 of %2 seats, %3").arg(humans).arg(settings.maxPlayers).arg(round);
}

void Server::writeMetrics()
{
    ServerMetrics::Seats seats;
    seats.seats = settings.maxPlayers;
    seats.humans = static_cast<unsigned>(clients.size());
    seats.bots = numBots();
    seats.watchers = static_cast<unsigned>(spectators.size());
    seats.round = seatsOpen ? 0 : currentRound + 1;
    if (settings.rounds != 0)
        seats.round = qMin(seats.round, settings.rounds);
    seats.rounds = settings.rounds;
    const QString failure = ServerMetrics::write(settings.metricsFile, metrics.text(seats, uptime.elapsed()));
    if (!failure.isEmpty())
        qWarning("[Server] Could not write the metrics file %s: %s", qPrintable(settings.metricsFile),
                 qPrintable(failure));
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

unsigned Server::numBots() const
{
    return static_cast<unsigned>(botColors.size());
}

QPoint Server::actorCell(const Actor *actor)
{
    const QPoint position = actor->pos().toPoint();
    return posToCell(position.x(), position.y());
}
