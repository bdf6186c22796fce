// SPDX-License-Identifier: GPL-3.0-or-later
#include "chaser.h"
#include "fixtures/messagelog.h"
#include "fixtures/serverprocess.h"
#include "gameverifier.h"
#include "headlessgame.h"
#include "net/playername.h"
#include "net/recordingfile.h"
#include "protocolclient.h"
#include "servermode.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// As many ticks as the opening sound of a round lasts.
constexpr int OpeningTicks = 18;
constexpr int PlayTicks = 150;

// Four seats played by bots, without network or timers.
struct BotGame : HeadlessGame {
    explicit BotGame(quint64 gameSeed)
    {
        seed = gameSeed;
        settings.maxPlayers = 4;
        settings.coloredBlocks = true;
        setSeatOrder();
        seatTable.setBots({Color::Red, Color::Blue, Color::Green, Color::Yellow});
    }

    // Every update of the first round's opening and PlayTicks ticks of play.
    QList<QByteArray> play()
    {
        QList<QByteArray> updates;
        const auto keep = [&] { updates << QByteArray::fromStdString(updatePacket.SerializeAsString()); };
        beginGame();
        keep();
        for (int i = 0; i < OpeningTicks; ++i) {
            tick();
            keep();
        }
        startGame();
        for (int i = 0; i < PlayTicks; ++i) {
            tick();
            keep();
        }
        return updates;
    }
};

// A whole game of two rounds without network or timers: red and blue are
// steered by scripted wishes until, in the second round, blue's player
// leaves and a bot takes over; the other seats are bots from the start.
struct ScriptedGame : HeadlessGame {
    ScriptedGame(quint64 gameSeed, const QString &directory)
        : HeadlessGame(gameSeed, 2, 2)
    {
        recordTo(directory);
    }

    bool playedEveryRound() const { return currentRound == settings.rounds; }

protected:
    void readClientUpdates() override
    {
        if (currentRound == 1 && running && !seatTable.bots().contains(Color::Blue))
            turnIntoBot(Color::Blue);
        if (ticksRun % WishEvery != 0)
            return;
        const Direction wishes[] = {Direction::Left, Direction::Up, Direction::Right, Direction::Down};
        for (Color color : {Color::Red, Color::Blue}) {
            if (seatTable.bots().contains(color))
                continue;
            ProtoBuf::ClientUpdate update;
            update.set_new_direction(directionToBits(wishes[(ticksRun / WishEvery + colorIndex(color)) % 4], 0));
            if (ticksRun == WishEvery)
                update.set_name(color == Color::Red ? "Scripted" : "Leaving");
            consumeClientUpdate(color, update);
        }
    }

public:
    static constexpr quint64 WishEvery = 3;
};

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recording written into the directory: its only file.
QString recordingIn(const QTemporaryDir &directory)
{
    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    return files.size() == 1 ? directory.filePath(files.first()) : QString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<ProtoBuf::RecordedEvent> eventsOf(RecordingReader &reader)
{
    QList<ProtoBuf::RecordedEvent> events;
    ProtoBuf::RecordedEvent event;
    while (reader.next(&event) == RecordingReader::Result::Record)
        events << event;
    return events;
}

bool allZero(const ProtoBuf::MapUpdate &update)
{
    for (quint32 word : update.field()) {
        if (word != 0)
            return false;
    }
    return true;
}

// A player of the real server: reads every update and, once told to,
// runs at its hunter so that the rounds end soon.
struct RealPlayer {
    explicit RealPlayer(quint32 ownColor)
        : color(ownColor)
        , chaser(ownColor)
    {
    }

    bool join(quint16 port, const std::string &name, ProtoBuf::Init *init)
    {
        return client.connectAndIntroduce(port) && client.receiveInit(init) && init->color() == color
            && client.sendName(name);
    }

    bool rejoin(quint16 port, const std::string &token)
    {
        ProtoBuf::Init init;
        return client.connectAndIntroduce(port, token) && client.receiveInit(&init) && init.color() == color
            && !init.spectator();
    }

    void read(int timeout)
    {
        ProtoBuf::MapUpdate update;
        if (!client.isConnected() || !client.receiveUpdate(&update, timeout))
            return;
        last = update;
        ++updates;
        chaser.apply(update);
        if (update.eating_order_size() > 0)
            playing = false;
        else if (!allZero(update))
            playing = true;
        playUpdates += playing;
        const Direction step = chasing ? chaser.nextStep() : Direction::None;
        if (step != Direction::None)
            client.sendDirection(directionToBits(step, 0));
    }

    const quint32 color;
    ProtocolClient client;
    Chaser chaser;
    ProtoBuf::MapUpdate last;
    bool chasing = false;
    bool playing = false;
    int updates = 0;
    int playUpdates = 0;
};

// Lets the players read and steer until done() holds, at most timeout ms.
bool playUntil(ServerProcess &server, const QList<RealPlayer *> &players, const std::function<bool()> &done,
               int timeout = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout)
            return false;
        for (RealPlayer *player : players)
            player->read(20);
        server.poll();
    }
    return true;
}

} // namespace

class TestServerRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void seedDecidesTheGame();
    void serversStartedTogether_data();
    void serversStartedTogether();
    void killedServerLeavesEveryUpdateSent();
    void sameSeedAndInputsWriteTheSameRecording();
    void changedInputFailsAtItsTick();
    void cutRecordingVerifiesUpToItsLastRecord_data();
    void cutRecordingVerifiesUpToItsLastRecord();
    void failedRecordingLeavesTheGameAlone();
    void rejoinedSeatIsReplayed_data();
    void rejoinedSeatIsReplayed();
    void foreignOrDamagedFilesAreRefused_data();
    void foreignOrDamagedFilesAreRefused();
    void longNamesLeaveTheRecordingReadable_data();
    void longNamesLeaveTheRecordingReadable();

private:
    // The scripted game recorded once for the tests that change it.
    QString recordScriptedGame(QTemporaryDir &directory);
};

void TestServerRecording::initTestCase()
{
    serverMode = true;
    QVERIFY(enet_initialize() == 0);
}

void TestServerRecording::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerRecording::seedDecidesTheGame()
{
    const QList<QByteArray> first = BotGame(42).play();
    QCOMPARE(BotGame(42).play(), first);
    const QList<QByteArray> other = BotGame(43).play();
    QCOMPARE(other.size(), first.size());
    // Another seed lays out another opening: other places, another order.
    QVERIFY(other.first() != first.first());
}

void TestServerRecording::serversStartedTogether_data()
{
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<bool>("sameGame");
    QTest::newRow("each draws its seed") << QStringList() << false;
    QTest::newRow("both told one seed") << QStringList{"--seed", "99"} << true;
}

// Each game draws its own seed from the system: two servers started in one
// second no longer place their figures alike, unless --seed tells them to.
void TestServerRecording::serversStartedTogether()
{
    QFETCH(QStringList, seed);
    QFETCH(bool, sameGame);
    constexpr int Games = 2;
    ServerProcess servers[Games];
    ProtocolClient clients[Games];
    QTemporaryDir recordings[Games];
    for (int i = 0; i < Games; ++i)
        QVERIFY(servers[i].start(QStringList{"--bind", "127.0.0.1", "--maxplayers", "4", "--bots", "3", "--rounds", "1",
                                             "--record", recordings[i].path()}
                                 + seed));
    QByteArray openings[Games];
    ProtoBuf::RecordingHeader headers[Games];
    for (int i = 0; i < Games; ++i) {
        QVERIFY(clients[i].connectTo(servers[i].port()));
        ProtoBuf::Init init;
        QVERIFY(clients[i].receiveInit(&init));
        ProtoBuf::MapUpdate update;
        QVERIFY2(clients[i].receiveUpdate(&update), qPrintable(servers[i].output()));
        QVERIFY(update.eating_order_size() > 0);
        update.clear_names();
        openings[i] = QByteArray::fromStdString(update.SerializeAsString());
        // The header is written before the opening is sent.
        RecordingReader reader;
        QVERIFY(reader.open(recordingIn(recordings[i])));
        headers[i] = reader.header();
        headers[i].clear_port();
    }
    QCOMPARE(openings[0] == openings[1], sameGame);
    QCOMPARE(headers[0].SerializeAsString() == headers[1].SerializeAsString(), sameGame);
    if (sameGame)
        QCOMPARE(headers[0].seed(), quint64(99));
}

// Killed without warning in the middle of play: the file holds every
// update the player was sent, and what it holds verifies.
void TestServerRecording::killedServerLeavesEveryUpdateSent()
{
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "2", "--record", directory.path()}));
    RealPlayer red(1);
    ProtoBuf::Init init;
    QVERIFY(red.join(server.port(), "Killed", &init));
    QVERIFY(playUntil(server, {&red}, [&] { return red.playUpdates >= 8; }));
    server.stop();

    RecordingReader reader;
    QVERIFY(reader.open(recordingIn(directory)));
    int recordedUpdates = 0;
    for (const ProtoBuf::RecordedEvent &event : eventsOf(reader))
        recordedUpdates += event.has_map_update();
    QVERIFY2(recordedUpdates >= red.updates,
             qPrintable(QStringLiteral("%1 recorded, %2 received").arg(recordedUpdates).arg(red.updates)));
    ServerProcess verifier;
    verifier.run({"--verify", recordingIn(directory)});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.exitCode() != GameVerifier::Differs, verifier.standardOutput().constData());
    QVERIFY2(verifier.outputLines().last().startsWith(QStringLiteral("verified")),
             verifier.standardOutput().constData());
}

QString TestServerRecording::recordScriptedGame(QTemporaryDir &directory)
{
    ScriptedGame game(7, directory.path());
    game.play();
    return recordingIn(directory);
}

void TestServerRecording::sameSeedAndInputsWriteTheSameRecording()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString firstFile = recordScriptedGame(first);
    const QString secondFile = recordScriptedGame(second);
    QVERIFY(!firstFile.isEmpty() && !secondFile.isEmpty());
    const QByteArray recording = fileContents(firstFile);
    QVERIFY(recording.startsWith(RecordingFile::Magic));
    QCOMPARE(fileContents(secondFile), recording);
    QCOMPARE(GameVerifier::verify(firstFile), GameVerifier::Verified);

    // The file holds what a replay needs: both rounds, red's wishes and name,
    // and the seat its player left.
    RecordingReader reader;
    QVERIFY(reader.open(firstFile));
    QCOMPARE(reader.header().seed(), quint64(7));
    QCOMPARE(reader.header().max_players(), 4u);
    QCOMPARE(reader.header().bot_seats_size(), 2);
    int roundsOver = 0, inputs = 0, bots = 0, ticks = 0;
    ProtoBuf::RecordedEvent event;
    while (reader.next(&event) == RecordingReader::Result::Record) {
        roundsOver += event.has_round_over();
        inputs += event.has_input();
        bots += event.has_bot_seat();
        ticks += event.has_tick();
    }
    QCOMPARE(roundsOver, 2);
    QCOMPARE(bots, 1);
    QVERIFY(inputs > 10);
    QVERIFY(ticks > 100);
}

// One byte of one recorded wish changed: the replay parts from the record
// in the tick that consumed the wish, or, where both wishes were blocked,
// in a later tick that tried the kept wish again, before the next wish.
void TestServerRecording::changedInputFailsAtItsTick()
{
    QTemporaryDir directory;
    const QString path = recordScriptedGame(directory);
    const QByteArray original = fileContents(path);
    RecordingReader reader;
    QVERIFY(reader.open(path));
    const QList<ProtoBuf::RecordedEvent> events = eventsOf(reader);

    const QString changedPath = directory.filePath(QStringLiteral("changed.chompo"));
    int failures = 0;
    quint64 tick = 0;
    quint64 playBegan = 0;
    // A wish that comes in a pause waits for play: only those of the first
    // ticks of play, long before any round can end, count at once.
    constexpr quint64 EarlyPlay = 50;
    for (int i = 0; i < events.size() && failures < 3; ++i) {
        if (events.at(i).has_tick())
            tick = events.at(i).tick();
        if (events.at(i).has_play_begins())
            playBegan = tick;
        if (!events.at(i).has_input() || playBegan == 0 || tick == playBegan || tick > playBegan + EarlyPlay)
            continue;
        ProtoBuf::ClientUpdate update;
        QVERIFY(update.ParseFromString(events.at(i).input().client_update()));
        // Reversed: where the wish was open, the figure now goes elsewhere.
        const Direction reversed[]
            = {Direction::None, Direction::Right, Direction::Left, Direction::Down, Direction::Up};
        const Direction wish = bitsToDirection(update.new_direction(), Direction::None);
        update.set_new_direction(directionToBits(reversed[static_cast<int>(wish)], 0));
        QList<ProtoBuf::RecordedEvent> changed = events;
        changed[i].mutable_input()->set_client_update(update.SerializeAsString());
        QByteArray bytes = RecordingFile::Magic + RecordingFile::encodeRecord(reader.header());
        for (const ProtoBuf::RecordedEvent &record : qAsConst(changed))
            bytes += RecordingFile::encodeRecord(record);
        QCOMPARE(bytes.size(), original.size());
        int differing = 0;
        for (int b = 0; b < bytes.size(); ++b)
            differing += bytes.at(b) != original.at(b);
        QCOMPARE(differing, 1);
        QVERIFY(writeFile(changedPath, bytes));

        ServerProcess verifier;
        verifier.run({"--verify", changedPath});
        QVERIFY(verifier.waitForExit(10000));
        if (verifier.exitCode() == GameVerifier::Verified)
            continue;
        QCOMPARE(verifier.exitCode(), int(GameVerifier::Differs));
        const QString report = QString::fromLocal8Bit(verifier.standardOutput());
        const quint64 reported = report.section(QLatin1Char(':'), 0, 0).mid(5).toULongLong();
        QVERIFY2(reported >= tick && reported < tick + ScriptedGame::WishEvery, qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral(": cell (")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("field: recorded 0x")), qPrintable(report));
        ++failures;
    }
    QVERIFY(failures > 0);
}

void TestServerRecording::cutRecordingVerifiesUpToItsLastRecord_data()
{
    QTest::addColumn<int>("updateBytesKept");
    QTest::addColumn<QString>("where");
    QTest::newRow("inside a tick's update") << 50 << "is cut off in its next record";
    QTest::newRow("between a tick's inputs and its update") << 0 << "is cut off before its next update";
    // Whole records only: what it holds is proven, but not the game's result.
    QTest::newRow("after a tick's update") << 100 << "ends before the last round is over";
}

// A crash or a failed write stops the file in the middle of a tick: what
// came before it verifies, and the verifier says where the file stops.
void TestServerRecording::cutRecordingVerifiesUpToItsLastRecord()
{
    QFETCH(int, updateBytesKept);
    QFETCH(QString, where);
    QTemporaryDir directory;
    const QString path = recordScriptedGame(directory);
    ServerProcess whole;
    whole.run({"--verify", path});
    QVERIFY(whole.waitForExit(10000));
    QCOMPARE(whole.exitCode(), int(GameVerifier::Verified));
    QVERIFY2(whole.standardOutput().endsWith("verified\n"), whole.standardOutput().constData());
    QVERIFY(whole.standardOutput().contains("Scripted"));

    // A tick in the middle of the game; the next update after it is its own.
    RecordingReader reader;
    QVERIFY(reader.open(path));
    const QList<ProtoBuf::RecordedEvent> events = eventsOf(reader);
    int tickAt = events.size() / 2;
    while (tickAt < events.size() && !events.at(tickAt).has_tick())
        ++tickAt;
    int updateAt = tickAt;
    while (updateAt < events.size() && !events.at(updateAt).has_map_update())
        ++updateAt;
    QVERIFY(updateAt < events.size());
    QByteArray bytes = RecordingFile::Magic + RecordingFile::encodeRecord(reader.header());
    for (int i = 0; i < updateAt; ++i)
        bytes += RecordingFile::encodeRecord(events.at(i));
    const QByteArray update = RecordingFile::encodeRecord(events.at(updateAt));
    bytes += update.left(update.size() * updateBytesKept / 100);
    const QString cutPath = directory.filePath(QStringLiteral("cut.chompo"));
    QVERIFY(writeFile(cutPath, bytes));
    ServerProcess cut;
    cut.run({"--verify", cutPath});
    QVERIFY(cut.waitForExit(10000));
    QCOMPARE(cut.exitCode(), int(GameVerifier::CutShort));
    const QStringList report = cut.outputLines();
    QCOMPARE(report.size(), 5);
    const quint64 lastWholeTick = events.at(tickAt).tick() - (updateBytesKept == 100 ? 0 : 1);
    QCOMPARE(report.last(), QStringLiteral("verified up to tick %1: the recording %2").arg(lastWholeTick).arg(where));
}

// The directory went away after the options were checked: one warning, no
// file, and the game is played to its end all the same.
void TestServerRecording::failedRecordingLeavesTheGameAlone()
{
    QTemporaryDir directory;
    const QString gone = directory.filePath(QStringLiteral("gone"));
    MessageLog log;
    ScriptedGame game(7, gone);
    game.play();
    QVERIFY(game.playedEveryRound());
    QCOMPARE(log.warnings().filter(QStringLiteral("[Record]")).size(), 1);
    QVERIFY2(log.warnings().filter(QStringLiteral("[Record]")).first().contains(QStringLiteral("cannot create")),
             qPrintable(log.warnings().join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(gone));
}

void TestServerRecording::rejoinedSeatIsReplayed_data()
{
    QTest::addColumn<bool>("beforeTheGame");
    QTest::addColumn<bool>("silently");
    // What the recording holds for the seat, in order: a bot's turn, the
    // first round's play beginning, the player's return, its wishes.
    QTest::addColumn<QStringList>("story");
    const QStringList inPlay{"play", "bot", "back", "steers"};
    QTest::newRow("player leaves in play") << false << false << inPlay;
    QTest::newRow("connection goes silent in play") << false << true << inPlay;
    // A seat left before the game begins is nobody's until its player
    // takes it back: only the leave in play makes a bot.
    QTest::newRow("player leaves before the game begins") << true << false << inPlay;
}

// Red's player goes, a bot plays the seat, and the player comes back with its
// token in the middle of a round and plays the game to its end: the
// recording holds the seat's turns and verifies with the player's own name.
void TestServerRecording::rejoinedSeatIsReplayed()
{
    QFETCH(bool, beforeTheGame);
    QFETCH(bool, silently);
    QFETCH(QStringList, story);
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start(
        {"--maxplayers", "3", "--bots", "1", "--rounds", "2", "--seed", "1224", "--record", directory.path()}));
    auto red = std::make_unique<RealPlayer>(1);
    RealPlayer blue(2);
    ProtoBuf::Init init;
    QVERIFY(red->join(server.port(), "Returning", &init));
    std::string token = init.rejoin_token();
    const auto leave = [&] {
        if (silently)
            red->client.abandon();
        else
            red->client.disconnect();
    };
    const QString botLine = QStringLiteral("[Connect] Actor color=red is now a bot");
    if (beforeTheGame) {
        red->read(200);
        leave();
        QVERIFY2(server.waitForLine(QStringLiteral("[Connect] Seat color=red is free again"), 10000),
                 qPrintable(server.output()));
        red = std::make_unique<RealPlayer>(1);
        QVERIFY(red->client.connectAndIntroduce(server.port(), token));
        QVERIFY(red->client.receiveInit(&init));
        QCOMPARE(init.color(), 1u);
        QVERIFY(red->client.sendName("Returning"));
        token = init.rejoin_token();
    }
    QVERIFY(blue.join(server.port(), "Staying", &init));
    QVERIFY2(playUntil(server, {red.get(), &blue}, [&] { return blue.playUpdates >= 6; }), qPrintable(server.output()));
    leave();
    QVERIFY2(playUntil(server, {&blue}, [&] { return server.outputLines().contains(botLine); }),
             qPrintable(server.output()));
    const int seen = blue.playUpdates;
    QVERIFY(playUntil(server, {&blue}, [&] { return blue.playUpdates >= seen + 4; }));

    red = std::make_unique<RealPlayer>(1);
    QVERIFY(red->rejoin(server.port(), token));
    red->chasing = blue.chasing = true;
    QVERIFY2(playUntil(
                 server, {red.get(), &blue}, [&] { return !server.isRunning(); }, 120000),
             qPrintable(server.output()));
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.linesStartingWith("[Connect] Player rejoined: color=red").size(), beforeTheGame ? 2 : 1);
    QCOMPARE(server.linesStartingWith(botLine).size(), 1);

    const QString path = recordingIn(directory);
    if (qEnvironmentVariableIsSet("CHOMPO_KEEP_RECORDING"))
        QFile::copy(path, qEnvironmentVariable("CHOMPO_KEEP_RECORDING"));
    RecordingReader reader;
    QVERIFY(reader.open(path));
    QStringList told;
    if (reader.header().seats(0).bot())
        told << "bot";
    for (const ProtoBuf::RecordedEvent &event : eventsOf(reader)) {
        if (event.has_play_begins() && !told.contains("play"))
            told << "play";
        if (event.has_bot_seat())
            told << (event.bot_seat() == 0 ? "bot" : "another seat's bot");
        if (event.has_player_seat())
            told << (event.player_seat() == 0 ? "back" : "another seat back");
        if (event.has_input() && event.input().seat() == 0 && told.endsWith("back"))
            told << "steers";
    }
    QCOMPARE(told, story);

    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.exitCode() == GameVerifier::Verified, verifier.standardOutput().constData());
    const QStringList report = verifier.outputLines();
    QCOMPARE(report.size(), 4);
    QCOMPARE(report.last(), QStringLiteral("verified"));
    QVERIFY2(report.at(0).contains(QStringLiteral("Returning")), qPrintable(report.at(0)));
    for (int seat = 0; seat < 3; ++seat)
        QCOMPARE(report.at(seat).section(QLatin1Char(' '), -1).toUInt(), blue.last.game_points(seat));
}

void TestServerRecording::foreignOrDamagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");
    ProtoBuf::RecordingHeader header;
    header.set_format_version(RecordingFile::FormatVersion);
    header.set_seed(1);
    header.set_max_players(3);
    header.set_rounds(1);
    header.set_colored_blocks(true);
    ProtoBuf::RecordingHeader future = header;
    future.set_format_version(RecordingFile::FormatVersion + 1);
    ProtoBuf::RecordingHeader noSeats = header;

    QTest::newRow("empty") << QByteArray() << "is not a Chompo recording";
    QTest::newRow("foreign") << QByteArray("PK\x03\x04 some archive") << "is not a Chompo recording";
    QTest::newRow("header cut") << (RecordingFile::Magic + RecordingFile::encodeRecord(header)).left(12)
                                << "the recording's header is damaged";
    QTest::newRow("later format") << RecordingFile::Magic + RecordingFile::encodeRecord(future)
                                  << "recording format 2 is not known to this program";
    QTest::newRow("seats missing") << RecordingFile::Magic + RecordingFile::encodeRecord(noSeats)
                                   << "describes no game this server plays";
}

void TestServerRecording::foreignOrDamagedFilesAreRefused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("file.chompo"));
    QVERIFY(writeFile(path, contents));
    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QCOMPARE(verifier.exitCode(), int(GameVerifier::Differs));
    QVERIFY2(verifier.standardOutput().contains(message.toLocal8Bit()), verifier.standardOutput().constData());
}

void TestServerRecording::longNamesLeaveTheRecordingReadable_data()
{
    QTest::addColumn<int>("nameBytes");
    QTest::newRow("a name of 1000 bytes") << 1000;
    QTest::newRow("a name of 2 MiB") << 2 * 1024 * 1024;
}

// A name far longer than any player's is never recorded whole: the file
// stays readable and the game verifies, whatever the name was.
void TestServerRecording::longNamesLeaveTheRecordingReadable()
{
    QFETCH(int, nameBytes);
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start(
        {"--maxplayers", "3", "--bots", "2", "--rounds", "1", "--rejoin-seconds", "0", "--record", directory.path()}));
    RealPlayer red(1);
    ProtoBuf::Init init;
    QVERIFY(red.join(server.port(), std::string(static_cast<size_t>(nameBytes), 'n'), &init));
    QVERIFY(playUntil(server, {&red}, [&] { return red.playUpdates >= 4; }));
    red.client.disconnect();
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);

    RecordingReader reader;
    QVERIFY(reader.open(recordingIn(directory)));
    ProtoBuf::RecordedEvent event;
    RecordingReader::Result result;
    while ((result = reader.next(&event)) == RecordingReader::Result::Record) {
        ProtoBuf::ClientUpdate update;
        if (event.has_input() && update.ParseFromString(event.input().client_update()))
            QVERIFY(update.name().size() <= static_cast<size_t>(MaxReceivedNameBytes));
    }
    QCOMPARE(result, RecordingReader::Result::End);
    ServerProcess verifier;
    verifier.run({"--verify", recordingIn(directory)});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.exitCode() != GameVerifier::Differs, verifier.standardOutput().constData());
    QVERIFY2(verifier.outputLines().last().startsWith(QStringLiteral("verified")),
             verifier.standardOutput().constData());
}

QTEST_MAIN(TestServerRecording)
#include "tst_serverrecording.moc"
