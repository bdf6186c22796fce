#ifndef CHOMPO_OPTIONS_GROWABLEARRAY_H
#define CHOMPO_OPTIONS_GROWABLEARRAY_H

#include <QtGlobal>

#include <climits>
#include <cstdlib>
#include <type_traits>

// An append-only array of plain entries that doubles its capacity when full
// and reports a failed allocation to the caller instead of aborting, so that
// the option parser can print its own error before it exits. It always holds
// capacity + 1 entries; unused entries hold the blank value.
template <typename T>
class GrowableArray
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved with realloc");

public:
    explicit GrowableArray(const T &blank) : m_blank(blank) {}
    ~GrowableArray() { std::free(m_entries); }

    bool allocate(int capacity) { return resize(qMax(capacity, 0)); }

    bool append(const T &entry)
    {
        if (m_count >= m_capacity) {
            if (m_capacity > (INT_MAX - 1) / 2)
                return false;
            // A capacity of 0 would not grow by doubling.
            if (!resize(qMax(1, 2 * m_capacity)))
                return false;
        }
        m_entries[m_count++] = entry;
        return true;
    }

    int count() const { return m_count; }
    const T &at(int index) const { return m_entries[index]; }

private:
    bool resize(int capacity)
    {
        const size_t entries = static_cast<size_t>(capacity) + 1;
        T *grown = static_cast<T *>(std::realloc(m_entries, entries * sizeof(T)));
        if (!grown)
            return false;
        for (size_t i = static_cast<size_t>(m_capacity) + (m_entries ? 1 : 0); i < entries; ++i)
            grown[i] = m_blank;
        m_entries = grown;
        m_capacity = capacity;
        return true;
    }

    T *m_entries = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    const T m_blank;

    Q_DISABLE_COPY(GrowableArray)
};

#endif
