// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_NET_MAPCODEC_H
#define CHOMPO_NET_MAPCODEC_H

#include "chompo.pb.h"
#include "model/map.h"

#include <QByteArray>

// Replaces the update's field with the grid's 595 cell words, column by
// column: cell (x, y) becomes entry x * MapHeight + y.
void writeMapToUpdate(const Map &map, ProtoBuf::MapUpdate &update);

// Copies the update's field into the grid in the same order. A field that does
// not hold exactly MapWidth * MapHeight words leaves the grid untouched and
// returns false.
bool readMapFromUpdate(const ProtoBuf::MapUpdate &update, Map &map);

// The update's bytes exactly as protobuf serializes it, in one pass over the
// packed words where protobuf needs two: a size pass, then the writing. A
// message with unknown fields is left to protobuf.
QByteArray encodeMapUpdate(const ProtoBuf::MapUpdate &update);

#endif
