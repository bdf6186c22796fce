// SPDX-License-Identifier: GPL-3.0-or-later
// The whole tick of the server: a four-seat game of bots played through the
// server's own code (bots, movement and meetings, the scene update, bonus
// points, coloured blocks, encoding the update) with the event loop's
// deferred work after each tick, but without network or timers: the pauses
// are played as their ticks, and the sounds that end them are not waited for.
//
// Run: build/bin/bench_tick [--ticks N] [--rounds N] [--seed N] [--bot-level easy|normal|hard]
// plays until at least N ticks of play (default 20000) and N rounds
// (default 0) have passed, with bots of the level (default normal), then
// prints the median and 99th percentile of the processor time per tick of
// play, per tick of a pause and per round start, the same and the longest
// for the four bots' choice within a tick of play, a checksum of the bytes of every update sent (which no optimisation may
// change), the sizes of the updates next to the sizes the wire format's
// rules give, and the resident memory after the 10th round and at the end.
#include "bots/botlevel.h"
#include "headlessgame.h"
#include "model/actor.h"
#include "serverbench.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTimer>
#include <QVector>

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace {

// The work of a tick is the processor time the thread spends on it, not
// the time that passes: the machine may run other work meanwhile.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

// As many ticks as the server's opening and closing sounds last.
constexpr int OpeningTicks = 18;
constexpr int ClosingTicks = 8;
constexpr int RssRound = 10;
// Four bots alone may never clear a maze nor meet: such a round is ended
// after this many ticks of play (over ten minutes of a game) as its last
// point would end it.
constexpr int LongestRound = 3000;

double microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Samples counted in bins 0.1 % apart, from 0.01 us to 100 s: a fixed
// amount of memory however long the run, so that the resident memory
// measured is the game's.
class Histogram
{
public:
    Histogram()
        : bins(BinCount, 0)
    {
    }

    Histogram &operator<<(double value)
    {
        const double scaled = std::max(value / Smallest, 1.0);
        ++bins[std::min(BinCount - 1, static_cast<int>(std::log(scaled) / std::log(Step)))];
        ++count;
        largest = std::max(largest, value);
        return *this;
    }

    qint64 size() const { return count; }
    double maximum() const { return largest; }

    // The value below which the given fraction of the samples lie.
    double at(double fraction) const
    {
        const qint64 wanted = std::min(count - 1, static_cast<qint64>(fraction * count));
        qint64 seen = 0;
        for (int bin = 0; bin < BinCount; ++bin) {
            seen += bins.at(bin);
            if (seen > wanted)
                return Smallest * std::pow(Step, bin + 0.5);
        }
        return 0;
    }

    QString summary() const
    {
        if (count == 0)
            return QStringLiteral("no samples");
        return QStringLiteral("median %1 us  p99 %2 us  (%3 samples)")
            .arg(at(0.5), 0, 'f', 2)
            .arg(at(0.99), 0, 'f', 2)
            .arg(count);
    }

private:
    static constexpr double Smallest = 0.01;
    static constexpr double Step = 1.001;
    static constexpr int BinCount = 23100;
    QVector<qint64> bins;
    qint64 count = 0;
    double largest = 0;
};

int varintLength(quint32 value)
{
    int length = 1;
    for (; value >= 0x80; value >>= 7)
        ++length;
    return length;
}

// The encoded size of an update by the wire format's rules alone, without
// the protobuf library: the cell words packed behind one tag and a length,
// every score and colour a one-byte tag and a varint.
int sizeByTheRules(const ProtoBuf::MapUpdate &update)
{
    int packed = 0;
    for (quint32 word : update.field())
        packed += varintLength(word);
    int size = update.field_size() > 0 ? 1 + varintLength(static_cast<quint32>(packed)) + packed : 0;
    for (const auto *values : {&update.round_points(), &update.game_points(), &update.eating_order()}) {
        for (quint32 value : *values)
            size += 1 + varintLength(value);
    }
    return size;
}

// Sizes of one kind of update, and how many differ from the rules.
struct UpdateSizes {
    QVector<qint64> counts = QVector<qint64>(4096, 0);
    qint64 total = 0;
    qint64 mismatches = 0;

    void add(const ProtoBuf::MapUpdate &update)
    {
        const int size = static_cast<int>(update.ByteSizeLong());
        ++counts[std::min(size, counts.size() - 1)];
        ++total;
        mismatches += size != sizeByTheRules(update);
    }

    QString summary() const
    {
        int smallest = -1;
        int largest = 0;
        int median = 0;
        qint64 seen = 0;
        for (int size = 0; size < counts.size(); ++size) {
            if (counts.at(size) == 0)
                continue;
            if (smallest < 0)
                smallest = size;
            largest = size;
            if (seen <= total / 2 && seen + counts.at(size) > total / 2)
                median = size;
            seen += counts.at(size);
        }
        return QStringLiteral("%1 to %2 bytes, median %3; %4 of %5 differ from the wire rules")
            .arg(smallest)
            .arg(largest)
            .arg(median)
            .arg(mismatches)
            .arg(total);
    }
};

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The server with its seats all played by bots. With no player left, each
// broadcast reports that the game is over and asks the event loop to quit;
// the bench runs no event loop, and its standard output goes nowhere.
class BotGame : public HeadlessGame
{
public:
    BotGame(unsigned gameSeed, BotLevel level)
    {
        gameRandom.seed(gameSeed);
        settings.botLevel = level;
        settings.maxPlayers = 4;
        settings.rounds = 0;
        settings.coloredBlocks = true;
        setSeatOrder();
        // Bots from the start, without the names a seat table gives them.
        seatTable.setBots({Color::Red, Color::Blue, Color::Green, Color::Yellow});
        // A host without peers: each tick's drain finds nothing, as in a game
        // whose players are quiet.
        session.open(QHostAddress::LocalHost, 0, 1, 0, [](const ENetPeer *) { return false; });
        connect(this, &SceneHolder::allPointsRemoved, this, &BotGame::setFinishRound);
    }

    void beginRound() { startRound(); }
    void beginPlay() { startGame(); }
    void cutRound() { setFinishRound(); }
    bool isPlaying() const { return running; }

    // Out of line and never merged, so that a profiler can count each kind
    // alone:
    //   valgrind --tool=callgrind --toggle-collect='*BotGame::playTick*'
    //            build/bin/bench_tick --ticks 2000
    // and the same with pauseTick or nextRound; the calls of the function
    // divide its instructions into those of one tick.
    __attribute__((noipa)) void playTick()
    {
        tick();
        runDeferredWork();
    }

    __attribute__((noipa)) void pauseTick()
    {
        tick();
        runDeferredWork();
    }

    __attribute__((noipa)) void nextRound()
    {
        stopGame();
        runDeferredWork();
    }

    Clock::duration timedTick()
    {
        // A tick that begins in play and is not told to end the round moves
        // the figures; every other one sends a pause.
        const bool play = running && !finishRoundPending;
        const Clock::time_point start = Clock::now();
        if (play)
            playTick();
        else
            pauseTick();
        return Clock::now() - start;
    }

    bool botsChoose() const { return running && !finishRoundPending; }

    // The bots' choice of the coming tick, timed on its own; what they chose
    // and drew is undone, and the tick chooses the same again.
    Clock::duration timedBots()
    {
        const QMap<Color, Direction> wishes = actorMovements;
        const GameRandom random = gameRandom;
        const Clock::time_point start = Clock::now();
        moveBots();
        const Clock::duration spent = Clock::now() - start;
        actorMovements = wishes;
        gameRandom = random;
        return spent;
    }

    // The last update as it went out, read back.
    ProtoBuf::MapUpdate lastUpdate() const
    {
        ProtoBuf::MapUpdate update;
        update.ParseFromArray(lastUpdateBytes->constData(), lastUpdateBytes->size());
        return update;
    }

    void addToChecksum(QCryptographicHash *hash) const { hash->addData(*lastUpdateBytes); }

    static void runDeferredWork()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    ServerBench bench(argc, argv);
    if (!bench.isReady())
        return 1;
    const long wantedTicks = bench.option(QStringLiteral("--ticks"), 20000);
    const long wantedRounds = bench.option(QStringLiteral("--rounds"), 0);
    const unsigned seed = static_cast<unsigned>(bench.option(QStringLiteral("--seed"), 1));
    const int levelAt = QCoreApplication::arguments().indexOf(QStringLiteral("--bot-level"));
    BotLevel level = BotLevel::Normal;
    if (levelAt > 0 && !botLevelFromName(QCoreApplication::arguments().value(levelAt + 1), &level)) {
        std::fprintf(stderr, "bench_tick: --bot-level takes easy, normal or hard\n");
        return 1;
    }
    FILE *results = bench.results();

    Histogram playTicks;
    Histogram botChoices;
    Histogram pauseTicks;
    Histogram roundStarts;
    QCryptographicHash checksum(QCryptographicHash::Sha1);
    UpdateSizes roundStartSizes;
    UpdateSizes playSizes;
    UpdateSizes pauseSizes;
    long rssAfterFirstRounds = -1;
    long rounds = 0;
    long roundsCut = 0;

    BotGame game(seed, level);
    Clock::time_point start = Clock::now();
    game.beginRound();
    BotGame::runDeferredWork();
    roundStarts << microseconds(Clock::now() - start);
    while (playTicks.size() < wantedTicks || rounds < wantedRounds) {
        game.addToChecksum(&checksum);
        roundStartSizes.add(game.lastUpdate());
        for (int i = 0; i < OpeningTicks; ++i) {
            pauseTicks << microseconds(game.timedTick());
            game.addToChecksum(&checksum);
            pauseSizes.add(game.lastUpdate());
        }
        game.beginPlay();
        for (int tick = 1; game.isPlaying(); ++tick) {
            if (tick == LongestRound) {
                game.cutRound();
                ++roundsCut;
            }
            if (game.botsChoose())
                botChoices << microseconds(game.timedBots());
            const double elapsed = microseconds(game.timedTick());
            (game.isPlaying() ? playTicks : pauseTicks) << elapsed;
            (game.isPlaying() ? playSizes : pauseSizes).add(game.lastUpdate());
            game.addToChecksum(&checksum);
        }
        for (int i = 1; i < ClosingTicks; ++i) {
            pauseTicks << microseconds(game.timedTick());
            game.addToChecksum(&checksum);
            pauseSizes.add(game.lastUpdate());
        }
        ++rounds;
        if (rounds == RssRound)
            rssAfterFirstRounds = residentKilobytes();
        start = Clock::now();
        game.nextRound();
        roundStarts << microseconds(Clock::now() - start);
    }

    std::fprintf(results, "bench_tick: 4 seats, all bots (%s), %ld rounds (%ld cut after %d ticks of play), seed %u\n",
                 qPrintable(botLevelName(level)), rounds, roundsCut, LongestRound, seed);
    std::fprintf(results, "tick of play   %s\n", qPrintable(playTicks.summary()));
    std::fprintf(results, "bots of a tick %s  max %.2f us\n", qPrintable(botChoices.summary()), botChoices.maximum());
    std::fprintf(results, "tick of pause  %s\n", qPrintable(pauseTicks.summary()));
    std::fprintf(results, "round start    %s\n", qPrintable(roundStarts.summary()));
    std::fprintf(results, "wire checksum  %s\n", checksum.result().toHex().constData());
    std::fprintf(results, "update of a round start  %s\n", qPrintable(roundStartSizes.summary()));
    std::fprintf(results, "update of play           %s\n", qPrintable(playSizes.summary()));
    std::fprintf(results, "update of a pause        %s\n", qPrintable(pauseSizes.summary()));
    std::fprintf(results, "resident       %ld KiB after round %d, %ld KiB after round %ld\n", rssAfterFirstRounds,
                 RssRound, residentKilobytes(), rounds);
    return 0;
}
