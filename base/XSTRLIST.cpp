/*
 * Keeps each record in its own heap block, so growing the list moves only pointers and those
 * handed out by Get stay valid until Free. Init must succeed before Add accepts anything.
 */
#include "base/XSTRLIST.h"

#include <cstring>
#include <memory>

int XSTRLIST::Init(size_t recordSize, size_t growth) {
    // Comes before the new size is set, since the old blocks were allocated for the old one.
    Free();
    if (recordSize == 0)
        return 0;
    m_recordSize = recordSize;
    m_growth = growth ? growth : 100;
    return 1;
}

int XSTRLIST::Add(const void* data) {
    if (m_recordSize == 0 || !data)
        return 0;
    // m_used counts records, m_records.size() allocated blocks. With growth 100 the 101st Add
    // raises the blocks to 200; after Clear the existing blocks are filled again first.
    if (m_used == m_records.size()) {
        // Grows by the growth step, as the callers size their lists by it.
        size_t target = m_records.size() + m_growth;
        m_records.reserve(target);
        while (m_records.size() < target) {
            m_records.push_back(std::make_unique_for_overwrite<unsigned char[]>(m_recordSize));
        }
    }
    memcpy(m_records[m_used++].get(), data, m_recordSize);
    return 1;
}

void* XSTRLIST::Get(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_used)
        return nullptr;
    return m_records[static_cast<size_t>(index)].get();
}

void XSTRLIST::Free() {
    if (m_release) {
        // Stops at m_used because spare blocks may never have been written.
        for (size_t i = 0; i < m_used; ++i)
            m_release(m_records[i].get());
    }
    m_records.clear();
    m_used = 0;
}
