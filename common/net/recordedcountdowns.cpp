// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/recordedcountdowns.h"

#include "model/color.h"
#include "model/map.h"

#include <QVector>

namespace {

constexpr int CellCount = MapWidth * MapHeight;
// The server tells the end of a colour in its last two seconds.
constexpr int FadingTicks = 8;

enum class Kind {
    Opening,
    Play,
    Pause
};

// A word that (re)draws the block of its cell; a figure's word in a
// coloured block leaves the block as it is.
bool drawsBlock(quint32 word)
{
    return (word & Cell::Block) && !(word & Cell::Actor);
}

// The colour each block shows, from a round's maze on.
class BlockColors
{
public:
    using Words = QVector<QPair<int, quint32>>;

    void open(const Words &blocks)
    {
        shown.fill(0, CellCount);
        apply(blocks);
    }
    // Calls changed(cell, colour) for every block the words draw.
    template <typename Changed> void apply(const Words &blocks, Changed changed)
    {
        for (const QPair<int, quint32> &block : blocks) {
            changed(block.first, block.second);
            shown[block.first] = block.second;
        }
    }
    void apply(const Words &blocks)
    {
        apply(blocks, [](int, quint32) {});
    }
    quint32 at(int cell) const { return shown.at(cell); }

private:
    QVector<quint32> shown = QVector<quint32>(CellCount, 0);
};

} // namespace

RecordedCountdowns::RecordedCountdowns(quint32 ticks)
    : warningTicks(ticks)
{
}

void RecordedCountdowns::add(const ProtoBuf::MapUpdate &update, bool playing)
{
    Added added{{}, update.eating_order_size() > 0, playing, true};
    const int cells = qMin(update.field_size(), CellCount);
    for (int cell = 0; cell < cells; ++cell) {
        const quint32 word = update.field(cell);
        added.still = added.still && word == 0;
        if (drawsBlock(word))
            added.blocks.append({cell, word & ColorMask});
    }
    updates.append(added);
}

QList<ProtoBuf::MapUpdate> RecordedCountdowns::countdowns() const
{
    // A round's updates of play end with the one that ended it: the closing
    // pause after it changes nothing, and counts no colour down.
    QVector<Kind> kinds(updates.size(), Kind::Pause);
    bool closing = true;
    for (int i = updates.size() - 1; i >= 0; --i) {
        const Added &added = updates.at(i);
        if (added.opens) {
            kinds[i] = Kind::Opening;
            closing = true;
        } else if (added.playing && !(closing && added.still)) {
            kinds[i] = Kind::Play;
            closing = false;
        }
    }

    // Each change, by the number of the update of play that shows it. An
    // opening counts as the update of play before it: the pauses between
    // count nothing down.
    QList<Change> coming;
    QList<Change> fading;
    QVector<int> positions(updates.size(), 0);
    {
        BlockColors blocks;
        // The colour each block has until its end comes, which a round's new
        // maze does not wait for.
        QVector<quint32> lasting(CellCount, 0);
        int played = 0;
        for (int i = 0; i < updates.size(); ++i) {
            const BlockColors::Words &words = updates.at(i).blocks;
            if (kinds.at(i) == Kind::Opening) {
                blocks.open(words);
            } else if (kinds.at(i) == Kind::Play) {
                ++played;
                blocks.apply(words, [&](int cell, quint32 color) {
                    // A block may be drawn again while its colouring is
                    // still to come: the second colouring was told too.
                    if (color != 0)
                        coming.append({cell, color, played});
                    else if (lasting.at(cell) != 0)
                        fading.append({cell, lasting.at(cell), played});
                    lasting[cell] = color;
                });
            }
            positions[i] = played;
        }
    }

    QList<ProtoBuf::MapUpdate> told;
    BlockColors blocks;
    int firstComing = 0;
    int firstFading = 0;
    for (int i = 0; i < updates.size(); ++i) {
        ProtoBuf::MapUpdate countdowns;
        const Kind kind = kinds.at(i);
        if (kind == Kind::Opening)
            blocks.open(updates.at(i).blocks);
        else if (kind == Kind::Play)
            blocks.apply(updates.at(i).blocks);
        if (kind == Kind::Pause) {
            told.append(countdowns);
            continue;
        }
        const int position = positions.at(i);
        while (firstComing < coming.size() && coming.at(firstComing).due <= position)
            ++firstComing;
        for (int c = firstComing; c < coming.size() && coming.at(c).due - position <= static_cast<int>(warningTicks);
             ++c) {
            ProtoBuf::BlockCountdown *countdown = countdowns.add_coming_colors();
            countdown->set_cell(static_cast<quint32>(coming.at(c).cell));
            countdown->set_ticks(static_cast<quint32>(coming.at(c).due - position));
            countdown->set_color(coming.at(c).color);
        }
        while (firstFading < fading.size() && fading.at(firstFading).due <= position)
            ++firstFading;
        for (int f = firstFading; f < fading.size() && fading.at(f).due - position <= FadingTicks; ++f) {
            const Change &end = fading.at(f);
            // A colour from the round before ends on a block the new maze
            // already shows plain.
            if (blocks.at(end.cell) == 0)
                continue;
            ProtoBuf::BlockCountdown *countdown = countdowns.add_fading_colors();
            countdown->set_cell(static_cast<quint32>(end.cell));
            countdown->set_ticks(static_cast<quint32>(end.due - position));
            countdown->set_color(blocks.at(end.cell));
        }
        told.append(countdowns);
    }
    return told;
}
