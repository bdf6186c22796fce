// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BLOCKCUES_H
#define BLOCKCUES_H

#include "chompo.pb.h"
#include "model/color.h"

#include <QMap>
#include <QPointer>

class Block;
class SceneHolder;

// Shows what the server tells of the blocks about to change: a plain block
// that takes a colour soon flashes in that colour, and a coloured block
// fades into a plain one during its last two seconds. The cues are drawn
// over the maze and follow the block countdowns of each update of play;
// an update without countdowns leaves no cue.
class BlockCues
{
public:
    // After the scene has applied the update's grid.
    void show(SceneHolder *scene, const ProtoBuf::MapUpdate &update);

private:
    using Cues = QMap<int, QPointer<Block>>;

    // The cue over each cell the countdowns name, made or kept, with the
    // opacity of its count; the cues of other cells go.
    static void follow(SceneHolder *scene,
                       const google::protobuf::RepeatedPtrField<ProtoBuf::BlockCountdown> &countdowns, bool coming,
                       Cues &cues);
    static Block *cueAt(SceneHolder *scene, int cell, Color color, Cues &cues);

    Cues comingCues;
    Cues fadingCues;
};

#endif // BLOCKCUES_H
