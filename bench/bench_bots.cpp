// SPDX-License-Identifier: GPL-3.0-or-later
// The bot levels against each other: seeded four-seat games played by bots
// alone, two seats of one level against two of the other, through the
// server's own tick (bots, movement and meetings, the scene, bonus points,
// coloured blocks) without network, timers or pauses: nothing of the game
// happens in a pause, so each round's play begins at once and the next
// round starts as soon as one is over.
//
// A game is won by the level whose bot ends it with the most game points
// (the verdict a player sees); when bots of both levels share the most,
// the game is a draw and counts half to each. The seats of the two levels
// take each of their six arrangements in turn, so that no level gains from
// a seat; game g of a pairing is played with seed S + g. A round in which
// nobody is eaten and the points never run out is ended after LongestRound
// ticks of play, as its last point would end it.
//
// Run: build/bin/bench_bots [--games N] [--rounds N] [--seed S]
// plays N games (default 1000) of N rounds (default 3, the server's
// default) for each pairing (hard against normal, normal against easy,
// hard against easy) and prints for each the wins, draws and win share of
// both levels, their mean game points, and whether the stronger level
// reaches a win share of 70 %.
#include "bots/botlevel.h"
#include "model/actor.h"
#include "server.h"
#include "serverbench.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cstdio>

namespace {

constexpr int LongestRound = 3000;
constexpr double TargetShare = 0.7;

// The six ways to seat two bots of the first level (true) and two of the
// second.
constexpr std::array<std::array<bool, 4>, 6> Arrangements{{
    {true, true, false, false},
    {true, false, true, false},
    {true, false, false, true},
    {false, true, true, false},
    {false, true, false, true},
    {false, false, true, true},
}};

// A four-seat game whose seats are played by bots of the levels given per
// seat. The server plays its bots at one level; here each seat's bot
// chooses at its own level, in seat order, where the tick lets the bots
// choose.
class LevelGame : public Server
{
public:
    LevelGame(quint64 gameSeed, unsigned gameRounds, const std::array<BotLevel, 4> &levels)
        : seatLevels(levels)
    {
        seed = gameSeed;
        settings.maxPlayers = 4;
        settings.rounds = gameRounds;
        settings.coloredBlocks = true;
        tickTimer = new QTimer(this);
        setSeatOrder();
    }

    // Plays the game to its end; the rounds that had to be cut are counted.
    void play(int *roundsCut)
    {
        beginGame();
        runDeferredWork();
        while (currentRound < settings.rounds) {
            startGame();
            for (int ticks = 1; running; ++ticks) {
                if (ticks == LongestRound) {
                    setFinishRound();
                    ++*roundsCut;
                }
                if (!finishRoundPending)
                    chooseMoves();
                tick();
                countDeaths();
                runDeferredWork();
            }
            stopGame();
            runDeferredWork();
        }
    }

    // How each seat's rounds ended, counted from the updates sent.
    std::array<int, 4> ate{};
    std::array<int, 4> eaten{};
    std::array<int, 4> blockDeaths{};

    int gamePoints(int seat) const
    {
        const Actor *figure = actors.value(playerColors[seat]);
        return figure ? figure->gamePoints() : 0;
    }

private:
    void chooseMoves()
    {
        for (int seat = 0; seat < 4; ++seat) {
            if (Actor *figure = actors.value(playerColors[seat])) {
                settings.botLevel = seatLevels[seat];
                botCalculate(figure);
            }
        }
    }

    void countDeaths()
    {
        for (quint32 word : updatePacket.field()) {
            if ((word & (Cell::Death | Cell::Actor)) != (Cell::Death | Cell::Actor))
                continue;
            QList<int> seats;
            for (int seat = 0; seat < 4; ++seat) {
                if (word & colorBits(playerColors[seat]))
                    seats << seat;
            }
            if (seats.size() == 1) {
                ++blockDeaths[seats.first()];
            } else if (seats.size() == 2) {
                const bool firstEats = actors.value(playerColors[seats.at(0)])
                                           ->canEat(actors.value(playerColors[seats.at(1)]), eatingCycle);
                ++ate[seats.at(firstEats ? 0 : 1)];
                ++eaten[seats.at(firstEats ? 1 : 0)];
            }
        }
    }

    static void runDeferredWork()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const std::array<BotLevel, 4> seatLevels;
};

struct Tally {
    int wins[2] = {};
    int draws = 0;
    qint64 points[2] = {};
    int roundsCut = 0;
    int games = 0;
    int ate[2] = {};
    int eaten[2] = {};
    int blockDeaths[2] = {};

    double share(int side) const { return games ? (wins[side] + draws / 2.0) / games : 0; }
};

Tally playPairing(BotLevel first, BotLevel second, int games, unsigned rounds, quint64 seed)
{
    Tally tally;
    for (int game = 0; game < games; ++game) {
        const std::array<bool, 4> &firsts = Arrangements[game % Arrangements.size()];
        std::array<BotLevel, 4> levels;
        for (int seat = 0; seat < 4; ++seat)
            levels[seat] = firsts[seat] ? first : second;
        LevelGame played(seed + game, rounds, levels);
        played.play(&tally.roundsCut);

        int best = 0;
        for (int seat = 0; seat < 4; ++seat) {
            best = std::max(best, played.gamePoints(seat));
            const int side = firsts[seat] ? 0 : 1;
            tally.points[side] += played.gamePoints(seat);
            tally.ate[side] += played.ate[seat];
            tally.eaten[side] += played.eaten[seat];
            tally.blockDeaths[side] += played.blockDeaths[seat];
        }
        bool firstTop = false;
        bool secondTop = false;
        for (int seat = 0; seat < 4; ++seat) {
            if (played.gamePoints(seat) == best)
                (firsts[seat] ? firstTop : secondTop) = true;
        }
        if (firstTop && secondTop)
            ++tally.draws;
        else
            ++tally.wins[firstTop ? 0 : 1];
        ++tally.games;
    }
    return tally;
}

} // namespace

int main(int argc, char *argv[])
{
    ServerBench bench(argc, argv);
    if (!bench.isReady())
        return 1;
    const int games = static_cast<int>(bench.option(QStringLiteral("--games"), 1000));
    const unsigned rounds = static_cast<unsigned>(bench.option(QStringLiteral("--rounds"), 3));
    const quint64 seed = static_cast<quint64>(bench.option(QStringLiteral("--seed"), 1));
    FILE *results = bench.results();

    const std::pair<BotLevel, BotLevel> pairings[] = {
        {BotLevel::Hard, BotLevel::Normal},
        {BotLevel::Normal, BotLevel::Easy},
        {BotLevel::Hard, BotLevel::Easy},
    };
    std::fprintf(results, "bench_bots: %d games of %u rounds per pairing, two bots of each level, seeds %llu to %llu\n",
                 games, rounds, static_cast<unsigned long long>(seed),
                 static_cast<unsigned long long>(seed + games - 1));
    bool met = true;
    for (const auto &pairing : pairings) {
        const Tally tally = playPairing(pairing.first, pairing.second, games, rounds, seed);
        const QString stronger = botLevelName(pairing.first);
        const QString weaker = botLevelName(pairing.second);
        const bool reached = tally.share(0) >= TargetShare;
        met = met && reached;
        std::fprintf(
            results,
            "%-6s against %-6s  wins %d : %d, draws %d  win share %.1f %% : %.1f %%  mean game points %.0f : %.0f"
            "  (%d rounds cut)  %s\n",
            qPrintable(stronger), qPrintable(weaker), tally.wins[0], tally.wins[1], tally.draws, 100 * tally.share(0),
            100 * tally.share(1), tally.points[0] / (2.0 * games), tally.points[1] / (2.0 * games), tally.roundsCut,
            reached ? "reaches 70 %" : "misses 70 %");
        std::fprintf(results, "               ate %d : %d, were eaten %d : %d, died in a block %d : %d\n", tally.ate[0],
                     tally.ate[1], tally.eaten[0], tally.eaten[1], tally.blockDeaths[0], tally.blockDeaths[1]);
        std::fflush(results);
    }
    return met ? 0 : 2;
}
