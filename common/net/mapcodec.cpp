#include "net/mapcodec.h"

void writeMapToUpdate(const Map &map, ProtoBuf::MapUpdate &update)
{
    update.clear_field();
    update.mutable_field()->Reserve(MAP_WIDTH * MAP_HEIGHT);
    for (quint32 word : map.cells())
        update.add_field(word);
}

bool readMapFromUpdate(const ProtoBuf::MapUpdate &update, Map &map)
{
    if (update.field_size() != MAP_WIDTH * MAP_HEIGHT)
        return false;
    int index = 0;
    for (int x = 0; x < MAP_WIDTH; ++x)
        for (int y = 0; y < MAP_HEIGHT; ++y)
            map[x][y] = update.field(index++);
    return true;
}
