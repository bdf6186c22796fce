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
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_position >= m_size; }

    uint8_t byte() { return atEnd() ? 0 : m_data[m_position++]; }

    // A number below bound (which must be positive).
    unsigned below(unsigned bound) { return byte() % bound; }

    // Up to count bytes, fewer at the end.
    QByteArray bytes(size_t count)
    {
        const size_t taken = qMin(count, m_size - qMin(m_position, m_size));
        const QByteArray result(reinterpret_cast<const char *>(m_data + m_position), static_cast<int>(taken));
        m_position += taken;
        return result;
    }

    // A length byte, then that many bytes.
    QByteArray chunk() { return bytes(byte()); }

    // Everything not read yet.
    QByteArray rest() { return bytes(m_size); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

#endif // FUZZINPUT_H
