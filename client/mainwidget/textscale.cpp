// SPDX-License-Identifier: GPL-3.0-or-later
#include "textscale.h"

#include "model/map.h"

#include <QtGlobal>

static_assert(TextScale::OrdinaryScale == 1280.0 / (MapWidth * CellSize), "the ordinary scale follows the maze");

double TextScale::mazeScale(const QSizeF &room)
{
    return qMin(room.width() / (MapWidth * CellSize), room.height() / (MapHeight * CellSize));
}

int TextScale::pixelSize(const QSizeF &room, int ordinary)
{
    return qMax(ordinary, qRound(ordinary * mazeScale(room) / OrdinaryScale));
}
