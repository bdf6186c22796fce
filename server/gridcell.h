// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GRIDCELL_H
#define GRIDCELL_H

#include <QPoint>

// A cell of the maze as the key of an ordered map, ordered by column, then
// row: the coloured blocks fade in that order.
struct GridCell : QPoint {
    // Implicit, so that a cell is looked up as the point it is.
    GridCell(const QPoint &cell)
        : QPoint(cell)
    {
    }

    friend bool operator<(const GridCell &a, const GridCell &b)
    {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    }
};

#endif // GRIDCELL_H
