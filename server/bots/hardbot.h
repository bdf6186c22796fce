// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HARDBOT_H
#define HARDBOT_H

#include "model/color.h"
#include "model/direction.h"

class BotMaze;
class GameRandom;

// The planning bot of the hard level. It looks ahead through the maze by
// the figures' real ways, not by the distance across walls: it counts the
// points and bonus points it can collect before its hunter could get there,
// keeps to the side of the maze where it has room to flee, and heads off
// its prey where the prey's way and its own meet. Its work is bounded by
// the maze, not by the game: in each tick, one pass over the open cells for
// each of a bot's first steps, with the steps between cells looked up
// (BotMaze), never searched.
namespace HardBot {

// The step the figure of that colour should take, or None when every way
// is walled in (the wish is then left as it is). Ties are drawn from
// random.
Direction choose(const BotMaze &maze, Color color, GameRandom &random);

} // namespace HardBot

#endif // HARDBOT_H
