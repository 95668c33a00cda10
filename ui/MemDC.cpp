// CMemDC on the platform's device contexts.
#include "MemDC.h"

CMemDC::~CMemDC() {
    DeleteBitmap(); // selects the previous bitmap back first
    CDC::DeleteDC();
}

CGdiObject* CMemDC::SelectOwnBitmap() {
    CGdiObject* old = SelectObject(&m_bitmap);
    m_pOldBitmap = old == &m_bitmap ? nullptr : old;
    m_bSelected = true;
    return m_pOldBitmap;
}

// The bitmap leaves the device context: the previous one goes back in, or, when there was
// none, the device context stops drawing on it.
void CMemDC::ReleaseBitmap() {
    if (!m_bSelected)
        return;
    if (m_pOldBitmap)
        SelectObject(m_pOldBitmap);
    else
        CDC::DeleteDC();
    m_pOldBitmap = nullptr;
    m_bSelected = false;
}

CGdiObject* CMemDC::Create(CDC* pDC, int cx, int cy) {
    DeleteBitmap();
    CreateCompatibleDC(pDC);
    m_bitmap.CreateCompatibleBitmap(pDC, cx, cy);
    return SelectOwnBitmap();
}

CGdiObject* CMemDC::CreateMonochrome(CDC* pDC, int cx, int cy) {
    DeleteBitmap();
    CreateCompatibleDC(pDC);
    m_bitmap.CreateBitmap(cx, cy, 1, 1, nullptr);
    return SelectOwnBitmap();
}

BOOL CMemDC::StretchFrom(CDC* pSrcDC, int xd1, int yd1, int xd2, int yd2, int xs1, int ys1, int xs2,
                         int ys2, int rop) {
    SetStretchBltMode(COLORONCOLOR);
    return StretchBlt(xd1, yd1, xd2 - xd1, yd2 - yd1, pSrcDC, xs1, ys1, xs2 - xs1, ys2 - ys1,
                      static_cast<DWORD>(rop));
}

BOOL CMemDC::StretchTo(CDC* pDstDC, int xd1, int yd1, int xd2, int yd2, int xs1, int ys1, int xs2,
                       int ys2, int rop) {
    pDstDC->SetStretchBltMode(COLORONCOLOR);
    return pDstDC->StretchBlt(xd1, yd1, xd2 - xd1, yd2 - yd1, this, xs1, ys1, xs2 - xs1, ys2 - ys1,
                              static_cast<DWORD>(rop));
}

void CMemDC::DeleteBitmap() {
    ReleaseBitmap();
    m_bitmap.DeleteObject();
}
