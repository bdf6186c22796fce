// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCENEFIXTURE_H
#define SCENEFIXTURE_H

#include "model/actor.h"
#include "model/block.h"
#include "model/gameentity.h"
#include "model/map.h"
#include "model/sceneholder.h"

#include <QList>
#include <QString>
#include <QStringList>

// A scene whose grid and actors the tests may read, as the server does.
class TestScene : public SceneHolder
{
public:
    using SceneHolder::actors;
    using SceneHolder::grid;
    using SceneHolder::SceneHolder;

    GameEntity *itemAt(int x, int y) const { return grid[x][y]; }
    Actor *actor(Color color) const { return actors.value(color); }
};

inline quint32 bits(Color color)
{
    return colorBits(color);
}

// What a player can see of a scene: every cell's item and every actor.
// Scores are left out: clients get them with each update, not from the words.
inline QString describeScene(const TestScene &scene)
{
    QStringList parts;
    for (int x = 0; x < MapWidth; ++x) {
        for (int y = 0; y < MapHeight; ++y) {
            const GameEntity *item = scene.itemAt(x, y);
            if (!item)
                continue;
            QString text
                = QStringLiteral("%1,%2:%3/%4").arg(x).arg(y).arg(item->type(), 0, 16).arg(colorBits(item->color()));
            if (item->type() == Block::Type)
                text += QStringLiteral("/m%1").arg(static_cast<const Block *>(item)->neighbours());
            parts << text;
        }
    }
    for (Actor *actor : scene.actors) {
        parts << QStringLiteral("actor %1 at %2,%3 dir %4")
                     .arg(colorToString(actor->color()))
                     .arg(actor->pos().x())
                     .arg(actor->pos().y())
                     .arg(static_cast<int>(actor->direction()));
    }
    parts << QStringLiteral("points %1 items %2").arg(scene.pointsLeft()).arg(scene.items().size());
    return parts.join(QLatin1Char('\n'));
}

// The first line in which two scene descriptions differ, or an empty string.
inline QString firstDifference(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList b = expected.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString left = a.value(i), right = b.value(i);
        if (left != right)
            return QStringLiteral("line %1: \"%2\" vs \"%3\"").arg(i).arg(left, right);
    }
    return QString();
}

#endif // SCENEFIXTURE_H
