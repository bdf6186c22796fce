// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FIGURECUES_H
#define FIGURECUES_H

#include "model/color.h"
#include "roundguide/figurecue.h"

#include <QList>
#include <QPointer>

class FoodChain;
class QGraphicsScene;

// Marks the player's figure, its prey and its hunter in the maze for a
// round. The marks belong to the figures, which may be deleted with them.
class FigureCues
{
public:
    ~FigureCues();

    // The marks of a round under chain, taking the earlier ones away. A
    // watcher (own None) gets none.
    void mark(QGraphicsScene &scene, const FoodChain &chain, Color own);
    // The same for each of the figures played at this computer.
    void mark(QGraphicsScene &scene, const FoodChain &chain, const QList<Color> &own);
    void clear();

private:
    QList<QPointer<FigureCue>> cues;
};

#endif // FIGURECUES_H
