// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FUZZINPUT_H
#define FUZZINPUT_H

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Reads a fuzz input front to back. Past the end every read gives zeros, so
// that a harness never needs to check how much is left.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *given, size_t length)
        : data(given)
        , size(length)
    {
    }

    bool atEnd() const { return position >= size; }

    uint8_t byte() { return atEnd() ? 0 : data[position++]; }

    // A number below bound (which must be positive).
    unsigned below(unsigned bound) { return byte() % bound; }

    // Up to count bytes, fewer at the end.
    QByteArray bytes(size_t count)
    {
        const size_t taken = qMin(count, size - qMin(position, size));
        const QByteArray result(reinterpret_cast<const char *>(data + position), static_cast<int>(taken));
        position += taken;
        return result;
    }

    // A length byte, then that many bytes.
    QByteArray chunk() { return bytes(byte()); }

    // Everything not read yet.
    QByteArray rest() { return bytes(size); }

private:
    const uint8_t *data;
    size_t size;
    size_t position = 0;
};

#endif // FUZZINPUT_H
