// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/mapcodec.h"

#include <QVarLengthArray>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The first byte of a field: its number and its wire type.
constexpr char varintTag(int number)
{
    return static_cast<char>(number << 3);
}

constexpr char lengthTag(int number)
{
    return static_cast<char>(number << 3 | 2);
}

// A varint takes up to five bytes for 32 bits; a length up to ten for 64.
constexpr int MaxVarint32 = 5;

int varintLength(quint64 value)
{
    int length = 1;
    for (; value >= 0x80; value >>= 7)
        ++length;
    return length;
}

char *writeVarint(quint64 value, char *out)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = static_cast<char>(value | 0x80);
    *out++ = static_cast<char>(value);
    return out;
}

// Most cell words take one byte: eight (with SSE2) or four at a time are
// checked at once and, all below 0x80, written as their low bytes.
char *writePackedVarints(const google::protobuf::RepeatedField<quint32> &values, char *out)
{
    const quint32 *word = values.data();
    const quint32 *const end = word + values.size();
#ifdef __SSE2__
    const __m128i highBits = _mm_set1_epi32(~0x7f);
    for (; end - word >= 8; word += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(word));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(word + 4));
        const __m128i above = _mm_and_si128(_mm_or_si128(low, high), highBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(above, _mm_setzero_si128())) == 0xffff) {
            // Words below 0x80 pass both saturating packs unchanged.
            const __m128i halves = _mm_packs_epi32(low, high);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(halves, halves));
            out += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i)
            out = writeVarint(word[i], out);
    }
#endif
    for (; end - word >= 4; word += 4) {
        // Read before writing: a write through a char pointer could alias them.
        const quint32 a = word[0], b = word[1], c = word[2], d = word[3];
        if ((a | b | c | d) < 0x80) {
            out[0] = static_cast<char>(a);
            out[1] = static_cast<char>(b);
            out[2] = static_cast<char>(c);
            out[3] = static_cast<char>(d);
            out += 4;
            continue;
        }
        for (quint32 value : {a, b, c, d})
            out = writeVarint(value, out);
    }
    for (; word != end; ++word)
        out = writeVarint(*word, out);
    return out;
}

char *writeVarints(char tag, const google::protobuf::RepeatedField<quint32> &values, char *out)
{
    for (quint32 value : values) {
        *out++ = tag;
        out = writeVarint(value, out);
    }
    return out;
}

} // namespace

void writeMapToUpdate(const Map &map, ProtoBuf::MapUpdate &update)
{
    // Copied as one block: adding the words one by one checks the room for
    // each of them, and resizing first fills the room with zeros.
    const QVector<quint32> &words = map.cells();
    update.mutable_field()->Clear();
    update.mutable_field()->Add(words.cbegin(), words.cend());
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

QByteArray encodeMapUpdate(const ProtoBuf::MapUpdate &update)
{
    if (!update.unknown_fields().empty())
        return QByteArray::fromStdString(update.SerializeAsString());

    // Written into room for the longest encoding, on the stack for every
    // update the server sends, then copied out at its size: a block as large
    // as the room costs the allocator more than the copy.
    const quint64 packedRoom = quint64(MaxVarint32) * static_cast<quint64>(update.field_size());
    quint64 room = 1 + varintLength(packedRoom) + packedRoom;
    room += (1 + MaxVarint32)
        * quint64(update.round_points_size() + update.game_points_size() + update.eating_order_size());
    for (const std::string &name : update.names())
        room += 1 + varintLength(name.size()) + name.size();
    room += 2 + 1 + MaxVarint32;
    room += 2 * (1 + MaxVarint32);
    QVarLengthArray<char, 4096> bytes(static_cast<int>(room));
    char *out = bytes.data();

    if (update.field_size() > 0) {
        // The words go behind room for the longest length, which then moves
        // them only if their own length is shorter: never for a whole grid.
        *out++ = lengthTag(1);
        const int lengthRoom = varintLength(packedRoom);
        char *const packed = out + lengthRoom;
        char *const end = writePackedVarints(update.field(), packed);
        const quint64 length = static_cast<quint64>(end - packed);
        out = writeVarint(length, out);
        if (out != packed)
            std::memmove(out, packed, length);
        out += length;
    }
    out = writeVarints(varintTag(2), update.round_points(), out);
    out = writeVarints(varintTag(3), update.game_points(), out);
    out = writeVarints(varintTag(4), update.eating_order(), out);
    for (const std::string &name : update.names()) {
        *out++ = lengthTag(5);
        out = writeVarint(name.size(), out);
        std::memcpy(out, name.data(), name.size());
        out += name.size();
    }
    if (update.has_round_in_progress()) {
        *out++ = varintTag(6);
        *out++ = update.round_in_progress() ? 1 : 0;
    }
    if (update.has_opening_pause_left()) {
        *out++ = varintTag(7);
        out = writeVarint(update.opening_pause_left(), out);
    }
    if (update.has_round()) {
        *out++ = varintTag(10);
        out = writeVarint(update.round(), out);
    }
    if (update.has_rounds()) {
        *out++ = varintTag(11);
        out = writeVarint(update.rounds(), out);
    }
    return QByteArray(bytes.constData(), static_cast<int>(out - bytes.constData()));
}
