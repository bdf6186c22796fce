// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHASER_H
#define CHASER_H

#include "chompo.pb.h"
#include "model/direction.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>

inline uint qHash(const QPoint &point, uint seed = 0)
{
    return qHash(qMakePair(point.x(), point.y()), seed);
}

// Follows the figures and walls of a game from its updates and steers the
// own figure along a shortest path to the figure that hunts it, so that the
// bots end each round soon.
class Chaser
{
public:
    explicit Chaser(quint32 ownColor)
        : own(ownColor)
    {
    }

    void apply(const ProtoBuf::MapUpdate &update);
    // The first step of a shortest way around the walls to the hunter.
    Direction nextStep() const;

private:
    quint32 own;
    QSet<QPoint> walls;
    QList<quint32> order;
    QMap<quint32, QPoint> figures;
};

#endif // CHASER_H
