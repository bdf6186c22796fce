// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMERANDOM_H
#define GAMERANDOM_H

#include <QtGlobal>

#include <random>

// The one source of every random choice of a game: eating order, actor
// placement, bonus points, coloured blocks and bots. Seeded once when the
// game starts, it makes the game a function of the seed and the players'
// inputs, so that a recorded game can be played again exactly.
class GameRandom
{
public:
    explicit GameRandom(quint64 seed = 0);

    void seed(quint64 seed);
    // u, a fraction in [0, 1) with 31 bits: the game's arithmetic was written
    // for u = rand() / (RAND_MAX + 1), and every u is read here.
    double fraction();
    // The integer part of fraction() * count, so 0 <= r < count.
    int index(int count);

private:
    // Specified to the bit by the language standard: the same seed gives the
    // same game on every platform and library.
    std::mt19937_64 engine;
};

#endif // GAMERANDOM_H
