// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a MapUpdate, through the map codec both ways. A field of
// exactly one grid's words is read and comes back unchanged; any other field
// leaves the grid alone; writing a grid replaces the field and nothing else.

#include "model/map.h"
#include "net/mapcodec.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int Cells = MapWidth * MapHeight;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameField(const ProtoBuf::MapUpdate &a, const ProtoBuf::MapUpdate &b)
{
    return a.field_size() == b.field_size() && std::equal(a.field().begin(), a.field().end(), b.field().begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProtoBuf::MapUpdate update;
    if (!update.ParseFromArray(data, static_cast<int>(size)))
        return 0;

    Map grid;
    grid[MapWidth - 1][MapHeight - 1] = Cell::Point;
    Map before = grid;
    const bool read = readMapFromUpdate(update, grid);
    check(read == (update.field_size() == Cells));
    if (!read)
        check(grid == before);

    ProtoBuf::MapUpdate written(update);
    writeMapToUpdate(grid, written);
    check(written.field_size() == Cells);
    if (read)
        check(sameField(written, update));
    check(written.round_points_size() == update.round_points_size());
    check(written.game_points_size() == update.game_points_size());
    check(written.eating_order_size() == update.eating_order_size());

    // What the server sends is what the client reads.
    ProtoBuf::MapUpdate received;
    check(received.ParseFromString(written.SerializeAsString()));
    Map copy;
    check(readMapFromUpdate(received, copy));
    check(copy == grid);
    return 0;
}
