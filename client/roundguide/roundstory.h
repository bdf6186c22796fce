// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ROUNDSTORY_H
#define ROUNDSTORY_H

#include "chompo.pb.h"
#include "model/color.h"

#include <QList>
#include <QVector>

class SceneHolder;

// What ended a round, read from the cell words of its last step and the
// scene they were applied to: who ate whom (and the points the eater won),
// who ran into a block of another colour, or that no point was left.
class RoundStory
{
public:
    struct Event {
        enum class Cause {
            Eaten,
            RanIntoBlock,
            AllPointsEaten,
        };
        Cause cause;
        // The eaten figure, or the one that ran into the block.
        Color figure = Color::None;
        // The eater, or the colour of the block; None when not known.
        Color by = Color::None;
        // What the eater won in that step.
        quint32 points = 0;
    };

    // A round begins, or is joined under way, at the update the scene has
    // just applied: its round points are where the story starts.
    void begin(const ProtoBuf::MapUpdate &update, const SceneHolder &scene);
    // Reads an update of the round after the scene has applied it; true
    // when it is the round's last step. Once over, the story reads nothing
    // more until the next begin.
    bool read(const ProtoBuf::MapUpdate &update, const SceneHolder &scene);
    bool isOver() const;
    const QList<Event> &events() const;

private:
    void readDeath(quint32 word, int x, int y, const ProtoBuf::MapUpdate &update, const SceneHolder &scene);
    void keepRoundPoints(const ProtoBuf::MapUpdate &update);

    bool running = false;
    QList<Event> ending;
    QVector<quint32> roundPoints;
};

#endif // ROUNDSTORY_H
