// SPDX-License-Identifier: GPL-3.0-or-later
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
template <typename T> class GrowableArray
{
    static_assert(std::is_trivially_copyable<T>::value, "entries are moved with realloc");

public:
    explicit GrowableArray(const T &empty)
        : blank(empty)
    {
    }
    ~GrowableArray() { std::free(storage); }

    bool allocate(int capacity) { return resize(qMax(capacity, 0)); }

    bool append(const T &entry)
    {
        if (used >= allocated) {
            if (allocated > (INT_MAX - 1) / 2)
                return false;
            // A capacity of 0 would not grow by doubling.
            if (!resize(qMax(1, 2 * allocated)))
                return false;
        }
        storage[used++] = entry;
        return true;
    }

    int count() const { return used; }
    const T &at(int index) const { return storage[index]; }

private:
    bool resize(int capacity)
    {
        const size_t entries = static_cast<size_t>(capacity) + 1;
        T *grown = static_cast<T *>(std::realloc(storage, entries * sizeof(T)));
        if (!grown)
            return false;
        for (size_t i = static_cast<size_t>(allocated) + (storage ? 1 : 0); i < entries; ++i)
            grown[i] = blank;
        storage = grown;
        allocated = capacity;
        return true;
    }

    T *storage = nullptr;
    int allocated = 0;
    int used = 0;
    const T blank;

    Q_DISABLE_COPY(GrowableArray)
};

#endif
