// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SPRITESHEETS_H
#define SPRITESHEETS_H

#include <QPixmap>
#include <QString>

// The picture sheets of the scene's items. Each sheet ":/name" also comes
// in larger copies ":/name-x2", ":/name-x4" and ":/name-x8" with the same
// layout, every coordinate times the zoom, so that a maze shown on many
// screen pixels per cell is drawn from pictures that have as many.
namespace SpriteSheets {

// The largest zoom the resources hold.
constexpr int MaxZoom = 8;

// The zoom whose cells fit the screen's: the smallest that has at least as
// many pixels per cell as the maze is shown on (the view's scale times the
// screen's device pixel ratio), MaxZoom when none has.
int zoomFor(qreal devicePixelRatio, qreal mazeScale);

// ":/" + name, remembered so that its larger copies can be found.
QPixmap load(const QString &name);

// The copy of a sheet that load() gave at the zoom, loaded on first use;
// the sheet itself at zoom 1, for a sheet load() did not give, or where the
// resources hold no such copy.
QPixmap atZoom(const QPixmap &sheet, int zoom);

} // namespace SpriteSheets

#endif // SPRITESHEETS_H
