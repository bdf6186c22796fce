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
    mark(scene, chain, QList<Color>{own});
}

void FigureCues::mark(QGraphicsScene &scene, const FoodChain &chain, const QList<Color> &own)
{
    clear();
    const QList<QGraphicsItem *> items = scene.items();
    for (Color local : own) {
        if (local == Color::None)
            continue;
        const Color prey = chain.preyOf(local);
        const Color hunter = chain.hunterOf(local);
        for (QGraphicsItem *item : items) {
            if (item->type() != Actor::Type)
                continue;
            const Color color = static_cast<Actor *>(item)->color();
            if (color == local)
                cues.append(new FigureCue(FigureCue::Kind::Own, item));
            // Prey and hunter are one figure in a game of two.
            if (color == prey)
                cues.append(new FigureCue(FigureCue::Kind::Prey, item));
            if (color == hunter)
                cues.append(new FigureCue(FigureCue::Kind::Hunter, item));
        }
    }
}

void FigureCues::clear()
{
    for (const QPointer<FigureCue> &cue : qAsConst(cues))
        delete cue.data();
    cues.clear();
}
