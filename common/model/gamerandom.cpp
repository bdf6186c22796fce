// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/gamerandom.h"

namespace {

constexpr int FractionBits = 31;
constexpr double FractionScale = 1.0 / (1u << FractionBits);

} // namespace

GameRandom::GameRandom(quint64 seed)
    : engine(seed)
{
}

void GameRandom::seed(quint64 seed)
{
    engine.seed(seed);
}

double GameRandom::fraction()
{
    return static_cast<double>(engine() >> (64 - FractionBits)) * FractionScale;
}

int GameRandom::index(int count)
{
    return static_cast<int>(fraction() * count);
}
