#include "bots/hardbot.h"

#include "bots/botmaze.h"
#include "model/gamerandom.h"
#include "model/map.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

constexpr Direction Steps[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

// What is worth going for, in game points.
constexpr qint64 PointValue = 10;
constexpr qint64 BonusValue = 100;
// A kill ends the round: the prey's points change hands and the bot's own
// points are safe in its game points.
constexpr qint64 KillValue = 150;
// A cell n steps away counts (DiscountPercent / 100)^n of its worth, on a
// scale of 2^WeightBits, so that the nearer of two equal things wins.
// Whole numbers, so that every machine replays a game alike.
constexpr qint64 DiscountPercent = 88;
constexpr int WeightBits = 20;
// When the hunter is this few steps away, room to flee counts too: each
// safe cell within RoomSteps, up to RoomCells of them, as RoomValue points.
constexpr int AlertSteps = 10;
constexpr int RoomSteps = 20;
constexpr int RoomCells = 40;
constexpr qint64 RoomValue = 20;
// How far ahead the prey's way is foreseen, and how much a chase from
// behind counts when the bot would not be the first to move.
constexpr int ForeseenSteps = 12;
constexpr qint64 ChaseShare = 4;
// Keeping the way the figure goes wins ties of worth.
constexpr qint64 KeepingOn = 1;

// How bad a first step is, before any worth: a hunter can meet the figure
// in this very tick, or may stand next to it afterwards and move first.
enum class Danger { None, Close, Deadly };

struct Weights
{
    Weights()
    {
        of[0] = qint64(1) << WeightBits;
        for (int steps = 1; steps < int(of.size()); ++steps)
            of[steps] = std::max<qint64>(1, of[steps - 1] * DiscountPercent / 100);
    }
    std::array<qint64, BotMaze::Unreached + 3> of;
};

const Weights weights;

qint64 worth(quint8 word)
{
    if (word & Cell::BonusPoint)
        return BonusValue;
    if (word & Cell::Point)
        return PointValue;
    return 0;
}

// The figures move in ascending colour order, each into a cell where the
// others may still stand: a figure that moves first meets one it steps
// onto even if that one was about to leave (unless both go the same way).
bool movesFirst(const BotMaze::Figure &a, const BotMaze::Figure &b)
{
    return colorBits(a.color) < colorBits(b.color);
}

// The direction of the step from one cell to a neighbour, or None.
Direction stepBetween(int from, int to)
{
    for (Direction direction : Steps) {
        if (BotMaze::neighbour(from, direction) == to)
            return direction;
    }
    return Direction::None;
}

struct Option
{
    Direction direction;
    quint8 bit;
    int next;
    Danger danger = Danger::None;
    qint64 score = 0;
    int room = 0;
};

// The steps the figure needs to reach a cell when its first step goes
// this way. The grid's ways alternate between two colours of a
// chessboard, so a first step off every shortest way costs two more.
int stepsVia(const BotMaze::Ways &ways, int cell, quint8 bit)
{
    const int steps = ways.steps[cell];
    return (ways.firstSteps[cell] & bit) ? steps : steps + 2;
}

// The fewest steps any hunter of the figure needs to each cell, one fewer
// for a hunter that moves first: being next to it is being caught.
class HunterSteps
{
public:
    HunterSteps(const BotMaze &maze, const BotMaze::Figure &self)
    {
        nearest.fill(BotMaze::Unreached);
        for (int hunter : self.hunters) {
            const auto &steps = maze.ways(hunter).steps;
            const int ahead = movesFirst(maze.figures().at(hunter), self) ? 1 : 0;
            for (int cell = 0; cell < BotMaze::CellCount; ++cell) {
                if (steps[cell] != BotMaze::Unreached)
                    nearest[cell] = quint8(std::min(int(nearest[cell]), std::max(0, steps[cell] - ahead)));
            }
        }
    }

    int operator[](int cell) const { return nearest[cell]; }

private:
    std::array<quint8, BotMaze::CellCount> nearest;
};

Danger dangerOf(const BotMaze &maze, const BotMaze::Figure &self, const Option &option)
{
    Danger danger = Danger::None;
    for (int index : self.hunters) {
        const BotMaze::Figure &hunter = maze.figures().at(index);
        const auto &steps = maze.ways(index).steps;
        if (steps[option.next] <= 1)
            return Danger::Deadly;
        if (!movesFirst(hunter, self))
            continue;
        // Next to the figure, a hunter that moves first catches it in its
        // cell unless the figure runs straight on the way the hunter comes.
        if (steps[self.cell] == 1 && option.direction != stepBetween(hunter.cell, self.cell))
            return Danger::Deadly;
        if (steps[option.next] == 2)
            danger = Danger::Close;
    }
    // A figure that neither eats nor is eaten stops the step if it stays.
    for (int other = 0; other < maze.figures().size(); ++other) {
        if (maze.figures().at(other).cell == option.next && !self.prey.contains(other))
            danger = std::max(danger, Danger::Close);
    }
    return danger;
}

} // namespace

Direction HardBot::choose(const BotMaze &maze, Color color, GameRandom &random)
{
    const int index = maze.figureOf(color);
    if (index < 0)
        return Direction::None;
    const BotMaze::Figure &self = maze.figures().at(index);

    QVarLengthArray<Option, 4> options;
    for (Direction direction : Steps) {
        const int next = BotMaze::neighbour(self.cell, direction);
        if (maze.isOpenTo(next, color))
            options.append({direction, BotMaze::directionBit(direction), next});
    }
    if (options.isEmpty())
        return Direction::None;

    const BotMaze::Ways &own = maze.ways(index);
    const HunterSteps hunter(maze, self);
    const bool alert = hunter[self.cell] <= AlertSteps;

    // What each way collects before a hunter could be there, and how much
    // room it leaves. A first step on a shortest way to a cell gets there
    // in the cell's steps, every other one in two more: each cell adds its
    // far worth to all first steps and what the near one adds beyond it to
    // those on a shortest way (lane k holds the step of bit 2 << k).
    qint64 collectedFar = 0;
    int roomFar = 0;
    qint64 collected[4] = {};
    int room[4] = {};
    for (int i = 0; i < own.reachedCount; ++i) {
        const int cell = own.reached[i];
        const qint64 value = worth(maze.word(cell));
        const int steps = own.steps[cell];
        if (value == 0 && (!alert || steps > RoomSteps))
            continue;
        const int hunterAt = hunter[cell];
        const bool nearSafe = steps < hunterAt;
        const bool farSafe = steps + 2 < hunterAt;
        const qint64 near = nearSafe ? value * weights.of[steps] : 0;
        const qint64 far = farSafe ? value * weights.of[steps + 2] : 0;
        const int nearRoom = nearSafe && steps <= RoomSteps;
        const int farRoom = farSafe && steps + 2 <= RoomSteps;
        collectedFar += far;
        roomFar += farRoom;
        for (unsigned lanes = own.firstSteps[cell] >> 1; lanes; lanes &= lanes - 1) {
            const int lane = __builtin_ctz(lanes);
            collected[lane] += near - far;
            room[lane] += nearRoom - farRoom;
        }
    }
    for (Option &option : options) {
        const int lane = static_cast<int>(option.direction) - 1;
        option.score = collectedFar + collected[lane];
        option.room = roomFar + room[lane];
        option.danger = dangerOf(maze, self, option);
        if (alert)
            option.score += std::min(option.room, RoomCells) * RoomValue * weights.of[0];
        if (option.direction == self.direction)
            option.score += KeepingOn;
    }

    // Prey: meet it where its way leads, or at least close in.
    for (int prey : self.prey) {
        const BotMaze::Figure &target = maze.figures().at(prey);
        if (own.steps[target.cell] == BotMaze::Unreached)
            continue;
        const qint64 value = KillValue + target.roundPoints;
        const bool first = movesFirst(self, target);
        QVarLengthArray<int, ForeseenSteps + 1> foreseen;
        foreseen.append(target.cell);
        while (target.direction != Direction::None && foreseen.size() <= ForeseenSteps) {
            const int next = BotMaze::neighbour(foreseen.last(), target.direction);
            if (!maze.isOpenTo(next, target.color))
                break;
            foreseen.append(next);
        }
        for (Option &option : options) {
            qint64 best = 0;
            // Into the prey's cell: moving first, the bot catches it there
            // unless it runs straight away; else only if it comes this way.
            if (option.next == target.cell && (first || foreseen.value(1) == self.cell))
                best = value * weights.of[1];
            for (int step = 1; step < foreseen.size() && best == 0; ++step) {
                const int cell = foreseen.at(step);
                const int steps = stepsVia(own, cell, option.bit);
                if (steps <= step && steps < hunter[cell])
                    best = value * weights.of[step];
            }
            // Right behind it, a bot that moves first catches the prey at
            // its next turn.
            const int chase = stepsVia(own, target.cell, option.bit);
            if (best == 0 && chase < hunter[target.cell])
                best = value * weights.of[chase] / (first ? 1 : ChaseShare);
            option.score += best;
        }
    }

    const auto better = [](const Option &a, const Option &b) {
        return a.danger < b.danger || (a.danger == b.danger && a.score > b.score);
    };
    const Option best = *std::min_element(options.cbegin(), options.cend(), better);
    QVarLengthArray<Direction, 4> choices;
    for (const Option &option : qAsConst(options)) {
        if (!better(best, option))
            choices.append(option.direction);
    }
    return choices.size() == 1 ? choices.first() : choices.at(random.index(choices.size()));
}
