// SPDX-License-Identifier: GPL-3.0-or-later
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
// points are safe in its game points. Worth this much beyond the prey's.
constexpr qint64 KillValue = 150;
// A cell n steps away counts (DiscountPercent / 100)^n of its worth, on a
// scale of 2^WeightBits, so that the nearer of two equal things wins.
// Whole numbers, so that every machine replays a game alike.
constexpr qint64 DiscountPercent = 88;
constexpr int WeightBits = 20;
// A cell that a hunter could reach first counts nothing, unless the hunter
// needs more than ThreatSteps to get there: it may be going anywhere, and
// a bot that left all such cells alone would leave the last points of a
// round to nobody.
constexpr int ThreatSteps = 16;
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
// Keeping the way the figure goes wins ties of worth; turning back costs
// as much as this many points, so that two aims of nearly equal worth do
// not leave the figure stepping to and fro between them.
constexpr qint64 KeepingOn = 1;
constexpr qint64 TurningBack = 30;

// How bad a first step is, before any worth: a hunter can meet the figure
// in this very tick, or may stand next to it afterwards and move first.
enum class Danger {
    None,
    Close,
    Deadly
};

struct Weights {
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

struct Option {
    Direction direction;
    int next;
    // The steps from the cell of the first step to every open cell.
    const quint8 *steps;
    Danger danger = Danger::None;
    qint64 score = 0;
    int room = 0;
};

// The steps each hunter needs, from where it stands, to a cell: none
// reaches a block, since it would die there.
class Hunters
{
public:
    Hunters(const BotMaze &seen, const BotMaze::Figure &self)
        : maze(seen)
    {
        for (int hunter : self.hunters)
            rows.append(maze.stepsFrom(maze.figures().at(hunter).cell, spares[rows.size()]));
    }

    int stepsTo(int which, int cell) const
    {
        const int number = maze.openNumber(cell);
        return number < 0 ? BotMaze::Unreached : rows.at(which)[number];
    }
    const quint8 *row(int which) const { return rows.at(which); }
    int count() const { return rows.size(); }

private:
    const BotMaze &maze;
    std::array<std::array<quint8, BotMaze::CellCount>, 3> spares;
    QVarLengthArray<const quint8 *, 3> rows;
};

Danger dangerOf(const BotMaze &maze, const BotMaze::Figure &self, const Hunters &hunters, const Option &option)
{
    Danger danger = Danger::None;
    for (int i = 0; i < hunters.count(); ++i) {
        const BotMaze::Figure &hunter = maze.figures().at(self.hunters.at(i));
        if (hunters.stepsTo(i, option.next) <= 1)
            return Danger::Deadly;
        if (!movesFirst(hunter, self))
            continue;
        // Next to the figure, a hunter that moves first catches it in its
        // cell unless the figure runs straight on the way the hunter comes.
        if (hunters.stepsTo(i, self.cell) == 1 && option.direction != stepBetween(hunter.cell, self.cell))
            return Danger::Deadly;
        if (hunters.stepsTo(i, option.next) == 2)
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

    std::array<std::array<quint8, BotMaze::CellCount>, 4> spares;
    QVarLengthArray<Option, 4> options;
    for (Direction direction : Steps) {
        const int next = BotMaze::neighbour(self.cell, direction);
        if (maze.isOpenTo(next, color))
            options.append({direction, next, maze.stepsFrom(next, spares[options.size()])});
    }
    if (options.isEmpty())
        return Direction::None;

    // The fewest steps any hunter needs to each open cell, one fewer for a
    // hunter that moves first: being next to it is being caught.
    const Hunters hunters(maze, self);
    const int count = maze.openCount();
    std::array<quint8, BotMaze::CellCount> hunter;
    std::fill(hunter.begin(), hunter.begin() + count, BotMaze::Unreached);
    for (int i = 0; i < hunters.count(); ++i) {
        const quint8 *row = hunters.row(i);
        const int ahead = movesFirst(maze.figures().at(self.hunters.at(i)), self) ? 1 : 0;
        for (int number = 0; number < count; ++number)
            hunter[number] = quint8(std::min<int>(hunter[number], std::max(0, row[number] - ahead)));
    }
    int nearestHunter = BotMaze::Unreached;
    for (int i = 0; i < hunters.count(); ++i)
        nearestHunter = std::min(nearestHunter, hunters.stepsTo(i, self.cell));
    const bool alert = nearestHunter <= AlertSteps;

    // With a hunter about to reach the figure's cell, a way that leads back
    // through that cell is cut off.
    std::array<quint8, BotMaze::CellCount> spareHere;
    const quint8 *here = maze.stepsFrom(self.cell, spareHere);
    const int hereNumber = maze.openNumber(self.cell);
    const bool cutOff = hereNumber >= 0 && hunter[hereNumber] <= 2;

    // What each way collects before a hunter could be there, and how much
    // room it leaves: one pass over the open cells per first step.
    std::array<qint64, BotMaze::CellCount> values;
    for (int number = 0; number < count; ++number)
        values[number] = worth(maze.openWord(number));
    for (Option &option : options) {
        qint64 collected = 0;
        int room = 0;
        const quint8 *steps = option.steps;
        for (int number = 0; number < count; ++number) {
            // Without branches: which cells count is hard to foresee.
            const int arrival = steps[number] + 1;
            const bool first = arrival < hunter[number] || hunter[number] > ThreatSteps;
            const bool counts = first && !(cutOff && steps[number] > here[number]);
            collected += counts ? values[number] * weights.of[arrival] : 0;
            room += counts && arrival <= RoomSteps;
        }
        option.score = collected;
        option.room = room;
    }
    for (Option &option : options) {
        option.danger = dangerOf(maze, self, hunters, option);
        if (alert)
            option.score += std::min(option.room, RoomCells) * RoomValue * weights.of[0];
        if (option.direction == self.direction)
            option.score += KeepingOn;
        if (BotMaze::neighbour(option.next, self.direction) == self.cell)
            option.score -= TurningBack * weights.of[0];
    }

    // Prey: meet it where its way leads, or at least close in.
    for (int prey : self.prey) {
        const BotMaze::Figure &target = maze.figures().at(prey);
        const int targetNumber = maze.openNumber(target.cell);
        if (targetNumber < 0)
            continue;
        const qint64 value = KillValue + target.roundPoints;
        const bool first = movesFirst(self, target);
        QVarLengthArray<int, ForeseenSteps + 1> foreseen;
        foreseen.append(targetNumber);
        int at = target.cell;
        while (target.direction != Direction::None && foreseen.size() <= ForeseenSteps) {
            at = BotMaze::neighbour(at, target.direction);
            if (maze.openNumber(at) < 0)
                break;
            foreseen.append(maze.openNumber(at));
        }
        for (Option &option : options) {
            qint64 best = 0;
            // Into the prey's cell: moving first, the bot catches it there
            // unless it runs straight away; else only if it comes this way.
            if (option.next == target.cell && (first || maze.openNumber(self.cell) == foreseen.value(1, -1)))
                best = value * weights.of[1];
            for (int step = 1; step < foreseen.size() && best == 0; ++step) {
                const int number = foreseen.at(step);
                const int steps = option.steps[number] + 1;
                if (steps <= step && steps < hunter[number])
                    best = value * weights.of[step];
            }
            // Right behind it, a bot that moves first catches the prey at
            // its next turn.
            const int chase = option.steps[targetNumber] + 1;
            if (best == 0 && chase < hunter[targetNumber])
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
