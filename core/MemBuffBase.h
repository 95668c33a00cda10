// A typed buffer owning one contiguous heap block. Elements are raw storage: no constructor or
// destructor of T ever runs on them, so T must be usable as zero bytes (doubles, CComplexNum...).
#pragma once

#include <cstdlib>
#include <cstring>

template <class T> class CMemBuffBase {
public:
    T* m_pBuff = nullptr; // first element; null when no block is held
    int m_nCount = 0;     // number of elements; 0 whenever m_pBuff is null

    // Starts empty; a non-zero count allocates that many elements, contents not cleared.
    explicit CMemBuffBase(int count = 0) {
        if (count > 0) {
            m_pBuff = static_cast<T*>(std::malloc(static_cast<std::size_t>(count) * sizeof(T)));
            if (m_pBuff)
                m_nCount = count;
        }
    }
    CMemBuffBase(const CMemBuffBase&) = delete;
    CMemBuffBase& operator=(const CMemBuffBase&) = delete;

    virtual ~CMemBuffBase() { std::free(m_pBuff); }

    // Releases the block; harmless on an empty buffer.
    virtual void Free() {
        std::free(m_pBuff);
        m_pBuff = nullptr;
        m_nCount = 0;
    }

    // Makes count elements, reallocating when the count changes. Contents are never kept:
    // the elements are zero-filled unless bClear is false (for tables filled at once).
    // Resize(0) keeps the block but holds no elements. A failed allocation, or a negative
    // count, leaves the buffer empty.
    void Resize(int count, bool bClear = true) {
        if (count < 0) {
            Free();
            return;
        }
        if (count != 0 && count != m_nCount) {
            void* p = std::realloc(m_pBuff, static_cast<std::size_t>(count) * sizeof(T));
            if (!p)
                std::free(m_pBuff); // nothing of the old contents survives a failure
            m_pBuff = static_cast<T*>(p);
        }
        m_nCount = m_pBuff ? count : 0;
        if (m_pBuff && bClear && m_nCount > 0)
            std::memset(static_cast<void*>(m_pBuff), 0,
                        static_cast<std::size_t>(m_nCount) * sizeof(T));
    }
};
