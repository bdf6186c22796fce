#include "net/mapcodec.h"

#include <algorithm>

void writeMapToUpdate(const Map &map, ProtoBuf::MapUpdate &update)
{
    // Copied in place: adding the words one by one checks the room for
    // each of them.
    const QVector<quint32> &words = map.cells();
    update.mutable_field()->Resize(words.size(), 0);
    std::copy(words.cbegin(), words.cend(), update.mutable_field()->mutable_data());
}

bool readMapFromUpdate(const ProtoBuf::MapUpdate &update, Map &map)
{
    if (update.field_size() != MapWidth * MapHeight)
        return false;
    int index = 0;
    for (int x = 0; x < MapWidth; ++x)
        for (int y = 0; y < MapHeight; ++y)
            map[x][y] = update.field(index++);
    return true;
}
