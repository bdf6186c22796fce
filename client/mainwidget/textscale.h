// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TEXTSCALE_H
#define TEXTSCALE_H

#include <QSizeF>

// Text beside and over the maze grows with it, so that a large window is
// as readable as a small one.
namespace TextScale {
// The maze's scale at which text has the platform's ordinary size: the
// scale the maze takes in a window of 1280 x 720.
constexpr double OrdinaryScale = 1280.0 / (35 * 16);

// The maze's scale in room, not rounded to whole pixels: text needs none.
double mazeScale(const QSizeF &room);
// The pixel size of text beside a maze that has room, never below the
// ordinary size.
int pixelSize(const QSizeF &room, int ordinary);
}

#endif // TEXTSCALE_H
