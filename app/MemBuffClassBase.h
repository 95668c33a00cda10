// A holder that owns at most one heap object of class T.
#pragma once

template <class T> class CMemBuffClassBase {
public:
    T* m_pBuff = nullptr; // the held object, or null

    CMemBuffClassBase() = default;
    CMemBuffClassBase(const CMemBuffClassBase&) = delete;
    CMemBuffClassBase& operator=(const CMemBuffClassBase&) = delete;
    virtual ~CMemBuffClassBase() { delete m_pBuff; }

    // Deletes the held object, if any.
    virtual void Free() {
        delete m_pBuff;
        m_pBuff = nullptr;
    }
    // Holds p (which may be null) instead of the current object, which is deleted.
    virtual void Attach(T* p) {
        if (p == m_pBuff)
            return; // holding the same object again must not delete it
        Free();
        m_pBuff = p;
    }
};
