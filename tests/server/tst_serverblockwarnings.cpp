// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "gameverifier.h"
#include "model/map.h"
#include "net/handshake.h"
#include "net/mapcodec.h"
#include "net/recordedcountdowns.h"
#include "net/recordingfile.h"
#include "protocolclient.h"
#include "servermode.h"
#include "testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <tuple>

namespace {

// What colorizeBlocks did in each tick of a round in which no figure moves,
// and what the updates of those ticks would have told of it.
struct Colouring {
    QList<Map> words;
    QList<ProtoBuf::MapUpdate> countdowns;
    // The generator's next draw after the last tick.
    double nextDraw = 0;
};

Colouring colour(unsigned seats, quint64 seed, unsigned warningTicks, int ticks)
{
    TestServer server;
    server.settings.maxPlayers = seats;
    server.settings.blockWarningTicks = warningTicks;
    server.tickTimer = new QTimer(&server);
    QList<Color> order;
    for (unsigned seat = 0; seat < seats; ++seat)
        order << playerColors[seat];
    order << order.first();
    server.setEatingOrder(order);
    server.gameRandom.seed(seed);
    server.startRound();

    Colouring colouring;
    for (int tick = 0; tick < ticks; ++tick) {
        Map words;
        server.colorizeBlocks(words);
        colouring.words << words;
        colouring.countdowns << server.blockCountdowns();
    }
    colouring.nextDraw = server.gameRandom.fraction();
    return colouring;
}

QPoint cellOf(quint32 index)
{
    return QPoint(static_cast<int>(index) / MapHeight, static_cast<int>(index) % MapHeight);
}

quint32 wordAt(const Map &words, const QPoint &cell)
{
    return words[cell.x()][cell.y()];
}

// Every countdown comes true: the cell stays as it is until the tick it
// names, and that tick gives it the colour to come or turns it plain.
void checkCountdowns(const Colouring &colouring, bool coming)
{
    for (int tick = 0; tick < colouring.countdowns.size(); ++tick) {
        const ProtoBuf::MapUpdate &update = colouring.countdowns.at(tick);
        for (const ProtoBuf::BlockCountdown &countdown : coming ? update.coming_colors() : update.fading_colors()) {
            const QPoint cell = cellOf(countdown.cell());
            const int due = tick + static_cast<int>(countdown.ticks());
            if (due >= colouring.words.size())
                continue;
            for (int between = tick + 1; between < due; ++between)
                QCOMPARE(wordAt(colouring.words.at(between), cell), 0u);
            const quint32 expected = coming ? (countdown.color() | Cell::Block) : quint32(Cell::Block);
            QCOMPARE(wordAt(colouring.words.at(due), cell), expected);
        }
    }
}

// A countdown as (cell, ticks, colour), and all of a list in order.
using Told = std::tuple<quint32, quint32, quint32>;

QList<Told> told(const google::protobuf::RepeatedPtrField<ProtoBuf::BlockCountdown> &countdowns)
{
    QList<Told> all;
    for (const ProtoBuf::BlockCountdown &countdown : countdowns)
        all << Told(countdown.cell(), countdown.ticks(), countdown.color());
    std::sort(all.begin(), all.end());
    return all;
}

bool changesNothing(const ProtoBuf::MapUpdate &update)
{
    Map words;
    readMapFromUpdate(update, words);
    return words == Map();
}

struct Update {
    QByteArray bytes;
    ProtoBuf::MapUpdate message;
};

// Reads the updates after the Init of every client at once, so that none
// goes silent, until each has count of them.
bool readUpdates(const QList<ProtocolClient *> &clients, ServerProcess &server, int count,
                 QList<QList<Update>> *updates)
{
    updates->clear();
    for (int i = 0; i < clients.size(); ++i)
        *updates << QList<Update>();
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    while (!done && clock.elapsed() < 40000) {
        server.poll();
        done = true;
        for (int i = 0; i < clients.size(); ++i) {
            QList<Update> &received = (*updates)[i];
            Update update;
            if (received.size() < count && clients.at(i)->receive(&update.bytes, 5)) {
                if (!update.message.ParseFromArray(update.bytes.constData(), update.bytes.size()))
                    return false;
                received << update;
            }
            done = done && received.size() >= count;
        }
    }
    return done;
}

} // namespace

// A game may announce its blocks' colourings: the updates to the clients
// that read countdowns name each block the ticks before it takes its colour,
// and each coloured block the ticks before it turns plain again.
class TestServerBlockWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countdownsComeTrue_data();
    void countdownsComeTrue();
    void fadingWaitsForTheFigureInside();
    void onlyReadersGetCountdowns_data();
    void onlyReadersGetCountdowns();
    void announcedGameVerifies();
    void recordingTellsTheCountdownsAgain_data();
    void recordingTellsTheCountdownsAgain();
};

void TestServerBlockWarnings::initTestCase()
{
    serverMode = true;
    QVERIFY(enet_initialize() == 0);
}

void TestServerBlockWarnings::countdownsComeTrue_data()
{
    QTest::addColumn<unsigned>("seats");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("one seat") << 1u << quint64(1);
    QTest::newRow("three seats") << 3u << quint64(2);
    QTest::newRow("four seats") << 4u << quint64(3);
    QTest::newRow("four seats, another seed") << 4u << quint64(4);
}

void TestServerBlockWarnings::countdownsComeTrue()
{
    QFETCH(unsigned, seats);
    QFETCH(quint64, seed);
    // Long enough for colourings to end and blocks to be coloured anew.
    constexpr int Ticks = 400;
    const Colouring plain = colour(seats, seed, 0, Ticks);
    const Colouring warned = colour(seats, seed, BlockWarningTicks, Ticks);

    // Announcing draws nothing more and nothing less.
    QCOMPARE(warned.nextDraw, plain.nextDraw);
    int announced = 0;
    int colourings = 0;
    for (int tick = 0; tick < Ticks; ++tick) {
        QCOMPARE(plain.countdowns.at(tick).coming_colors_size(), 0);
        for (const ProtoBuf::BlockCountdown &countdown : warned.countdowns.at(tick).coming_colors()) {
            QVERIFY(countdown.ticks() >= 1 && countdown.ticks() <= BlockWarningTicks);
            announced += countdown.ticks() == BlockWarningTicks;
        }
        // Every colouring was named in each of the ticks before it, from
        // BlockWarningTicks ticks before down to the last one.
        for (int i = 0; i < MapWidth * MapHeight; ++i) {
            const QPoint cell = cellOf(static_cast<quint32>(i));
            const quint32 word = wordAt(warned.words.at(tick), cell);
            if (!(word & ColorMask))
                continue;
            ++colourings;
            QVERIFY2(tick >= static_cast<int>(BlockWarningTicks), "a colouring nobody was told of");
            for (unsigned before = 1; before <= BlockWarningTicks; ++before) {
                bool named = false;
                for (const ProtoBuf::BlockCountdown &countdown : warned.countdowns.at(tick - before).coming_colors())
                    named = named
                        || (countdown.cell() == quint32(i) && countdown.ticks() == before
                            && (countdown.color() | Cell::Block) == word);
                QVERIFY2(named,
                         qPrintable(QStringLiteral("(%1, %2) coloured in tick %3 unannounced %4 ticks before")
                                        .arg(cell.x())
                                        .arg(cell.y())
                                        .arg(tick)
                                        .arg(before)));
            }
        }
    }
    QVERIFY(colourings > 20);
    // Each colouring was announced once at its draw; some are still to come.
    QCOMPARE(announced, colourings + warned.countdowns.last().coming_colors_size());
    checkCountdowns(warned, true);
    checkCountdowns(plain, false);
    checkCountdowns(warned, false);

    // Until the first colouring has ended, the announced game colours the
    // same blocks in the same colours, the announcement's ticks later.
    for (int tick = 0; tick + static_cast<int>(BlockWarningTicks) < 50; ++tick)
        QCOMPARE(warned.words.at(tick + static_cast<int>(BlockWarningTicks)), plain.words.at(tick));
}

// A block that a figure stands in when its time is up stays coloured: it
// is told as due in the next tick until the figure has left.
void TestServerBlockWarnings::fadingWaitsForTheFigureInside()
{
    TestServer server;
    server.load({"rR.", "###"}, {Color::Red, Color::Blue, Color::Green});
    const QPoint block(1, 0);
    server.coloredBlocks[block] = 1;
    const auto fading = [&] {
        QList<quint32> ticks;
        const ProtoBuf::MapUpdate countdowns = server.blockCountdowns();
        for (const ProtoBuf::BlockCountdown &countdown : countdowns.fading_colors()) {
            if (cellOf(countdown.cell()) == block && countdown.color() == colorBits(Color::Red))
                ticks << countdown.ticks();
        }
        return ticks;
    };
    QCOMPARE(fading(), QList<quint32>{2});
    server.actorMovements[Color::Red] = Direction::Right;
    server.step();
    QCOMPARE(server.cellOf(Color::Red), block);
    server.actorMovements.clear();

    QList<quint32> told;
    for (int tick = 0; tick < 3; ++tick) {
        Map words;
        server.colorizeBlocks(words);
        told += fading();
    }
    QCOMPARE(told, QList<quint32>({1, 1, 1}));
    server.actorMovements[Color::Red] = Direction::Right;
    server.step();
    Map words;
    server.colorizeBlocks(words);
    QCOMPARE(wordAt(words, block), quint32(Cell::Block));
    QVERIFY(fading().isEmpty());
}

void TestServerBlockWarnings::onlyReadersGetCountdowns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("announces");
    QTest::newRow("colourings announced") << QStringList{"--block-warnings"} << true;
    // No colour lasts into its last two seconds this early: nothing to tell.
    QTest::newRow("colourings not announced") << QStringList() << false;
}

// A peer that connects the first way, or without asking for countdowns,
// gets the bytes it always got; a reader gets the same bytes with the
// countdowns behind them.
void TestServerBlockWarnings::onlyReadersGetCountdowns()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, announces);
    ServerProcess server;
    QVERIFY(server.start(QStringList{"--maxplayers", "4", "--bots", "1", "--seed", "5", "--rounds", "0"} + arguments));
    ProtocolClient first;
    QByteArray init;
    QVERIFY(first.connectTo(server.port()));
    QVERIFY(first.receive(&init));
    ProtocolClient introduced;
    QVERIFY(introduced.connectAndIntroduce(server.port()));
    QVERIFY(introduced.receive(&init));
    ProtocolClient reader;
    QVERIFY(reader.connectTo(server.port(), 3000, ConnectData::SendsFirstMessage | ConnectData::ReadsBlockCountdowns));
    QVERIFY(reader.sendDirection(0));
    QVERIFY(reader.receive(&init));

    // The round's grid, its opening pause and a dozen seconds of play.
    constexpr int Updates = 70;
    QList<QList<Update>> updates;
    QVERIFY(readUpdates({&first, &introduced, &reader}, server, Updates, &updates));
    const QList<Update> &firstUpdates = updates.at(0);
    const QList<Update> &introducedUpdates = updates.at(1);
    const QList<Update> &readerUpdates = updates.at(2);
    QVERIFY(firstUpdates.first().message.eating_order_size() > 0);

    int counted = 0;
    for (int i = 0; i < Updates; ++i) {
        const QByteArray &plain = firstUpdates.at(i).bytes;
        QCOMPARE(introducedUpdates.at(i).bytes, plain);
        QCOMPARE(firstUpdates.at(i).message.coming_colors_size() + firstUpdates.at(i).message.fading_colors_size(), 0);
        const QByteArray &read = readerUpdates.at(i).bytes;
        QVERIFY(read.startsWith(plain));
        ProtoBuf::MapUpdate behind;
        QVERIFY(behind.ParseFromArray(read.constData() + plain.size(), read.size() - plain.size()));
        counted += behind.coming_colors_size() > 0;
        behind.clear_coming_colors();
        behind.clear_fading_colors();
        QCOMPARE(behind.ByteSizeLong(), size_t(0));
    }
    QCOMPARE(counted > 0, announces);
}

// The recording names the announcement, holds the updates every other peer
// got, and plays again with the blocks coloured when they were.
void TestServerBlockWarnings::announcedGameVerifies()
{
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--seed", "11", "--rounds", "0", "--block-warnings",
                          "--record", directory.path()}));
    ProtocolClient reader;
    QByteArray init;
    QVERIFY(reader.connectTo(server.port(), 3000, ConnectData::SendsFirstMessage | ConnectData::ReadsBlockCountdowns));
    QVERIFY(reader.sendDirection(0));
    QVERIFY(reader.receive(&init));
    QList<QList<Update>> updates;
    QVERIFY(readUpdates({&reader}, server, 60, &updates));
    server.stop();

    int colourings = 0;
    for (const Update &update : updates.first())
        colourings += update.message.coming_colors_size() > 0;
    QVERIFY(colourings > 0);
    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = directory.filePath(files.first());
    RecordingReader recording;
    QVERIFY(recording.open(file));
    QCOMPARE(recording.header().block_warning_ticks(), BlockWarningTicks);
    ProtoBuf::RecordedEvent event;
    int recorded = 0;
    while (recording.next(&event) == RecordingReader::Result::Record) {
        if (!event.has_map_update())
            continue;
        ProtoBuf::MapUpdate update;
        QVERIFY(update.ParseFromString(event.map_update()));
        QCOMPARE(update.coming_colors_size() + update.fading_colors_size(), 0);
        ++recorded;
    }
    QVERIFY(recorded >= 60);
    QVERIFY(GameVerifier::verify(file) != GameVerifier::Differs);
}

void TestServerBlockWarnings::recordingTellsTheCountdownsAgain_data()
{
    QTest::addColumn<unsigned>("warningTicks");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("colourings announced") << BlockWarningTicks << quint64(3);
    QTest::newRow("colourings announced, another seed") << BlockWarningTicks << quint64(8);
    // The ends of the colours are told all the same.
    QTest::newRow("colourings not announced") << 0u << quint64(3);
}

// A whole game of bots: from its recording, each update of play and each
// round's opening get the countdowns that a client reading them was told.
void TestServerBlockWarnings::recordingTellsTheCountdownsAgain()
{
    QFETCH(unsigned, warningTicks);
    QFETCH(quint64, seed);
    QTemporaryDir directory;
    QList<ProtoBuf::MapUpdate> sent;
    {
        HeadlessGame game(seed, 3, 0, directory.path());
        game.settings.blockWarningTicks = warningTicks;
        connect(&game, &Server::updateSent, this, [&] { sent << game.blockCountdowns(); });
        game.play();
    }
    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    RecordingReader recording;
    QVERIFY(recording.open(directory.filePath(files.first())));
    RecordedCountdowns derived(recording.header().block_warning_ticks());
    QList<ProtoBuf::MapUpdate> updates;
    bool playing = false;
    ProtoBuf::RecordedEvent event;
    while (recording.next(&event) == RecordingReader::Result::Record) {
        if (event.has_play_begins())
            playing = true;
        if (!event.has_map_update())
            continue;
        ProtoBuf::MapUpdate update;
        QVERIFY(update.ParseFromString(event.map_update()));
        if (update.eating_order_size() > 0)
            playing = false;
        derived.add(update, playing);
        updates << update;
    }
    const QList<ProtoBuf::MapUpdate> countdowns = derived.countdowns();
    QCOMPARE(countdowns.size(), sent.size());

    int openings = 0;
    int lastChange = 0;
    for (int i = 0; i < updates.size(); ++i) {
        openings += updates.at(i).eating_order_size() > 0;
        if (!changesNothing(updates.at(i)))
            lastChange = i;
    }
    // A block's end in the game's last updates of play may lie after the
    // game's end, which no update shows.
    constexpr int TailTicks = 8;
    int coming = 0;
    int fading = 0;
    for (int i = 0; i <= lastChange - TailTicks; ++i) {
        // The client leaves its cues as they are while the maze stands still.
        if (updates.at(i).eating_order_size() == 0 && changesNothing(updates.at(i)))
            continue;
        const QString where = QStringLiteral("update %1").arg(i);
        QVERIFY2(told(countdowns.at(i).coming_colors()) == told(sent.at(i).coming_colors()), qPrintable(where));
        QVERIFY2(told(countdowns.at(i).fading_colors()) == told(sent.at(i).fading_colors()), qPrintable(where));
        coming += sent.at(i).coming_colors_size();
        fading += sent.at(i).fading_colors_size();
    }
    QCOMPARE(openings, 3);
    QCOMPARE(coming > 0, warningTicks > 0);
    QVERIFY(fading > 0);
}

QTEST_MAIN(TestServerBlockWarnings)
#include "tst_serverblockwarnings.moc"
