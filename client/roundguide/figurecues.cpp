// SPDX-License-Identifier: GPL-3.0-or-later
#include "roundguide/figurecues.h"

#include "model/actor.h"
#include "roundguide/foodchain.h"

#include <QGraphicsScene>

FigureCues::~FigureCues()
{
    clear();
}

void FigureCues::mark(QGraphicsScene &scene, const FoodChain &chain, Color own)
{
    clear();
    if (own == Color::None)
        return;
    const Color prey = chain.preyOf(own);
    const Color hunter = chain.hunterOf(own);
    const QList<QGraphicsItem *> items = scene.items();
    for (QGraphicsItem *item : items) {
        if (item->type() != Actor::Type)
            continue;
        const Color color = static_cast<Actor *>(item)->color();
        if (color == own)
            cues.append(new FigureCue(FigureCue::Kind::Own, item));
        // Prey and hunter are one figure in a game of two.
        if (color == prey)
            cues.append(new FigureCue(FigureCue::Kind::Prey, item));
        if (color == hunter)
            cues.append(new FigureCue(FigureCue::Kind::Hunter, item));
    }
}

void FigureCues::clear()
{
    for (const QPointer<FigureCue> &cue : qAsConst(cues))
        delete cue.data();
    cues.clear();
}
