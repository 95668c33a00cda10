// CMemDC: a memory device context with a bitmap of its own, for composing pictures off screen
// and copying them with stretching.
#pragma once

#include "Dc.h"
#include "Dib.h"

class CMemDC : public CDC {
public:
    CMemDC() = default;
    ~CMemDC() override;

    // A device context compatible with pDC (or the screen) holding a cx × cy 1-bit bitmap.
    virtual CGdiObject* CreateMonochrome(CDC* pDC, int cx, int cy);
    // Copies the source rectangle (xs1, ys1)-(xs2, ys2) of pSrcDC onto (xd1, yd1)-(xd2, yd2) of
    // this one, stretching nearest-neighbour (COLORONCOLOR). Returns the copy's result.
    virtual BOOL StretchFrom(CDC* pSrcDC, int xd1, int yd1, int xd2, int yd2, int xs1, int ys1,
                             int xs2, int ys2, int rop);
    // The same from this device context onto pDstDC.
    virtual BOOL StretchTo(CDC* pDstDC, int xd1, int yd1, int xd2, int yd2, int xs1, int ys1,
                           int xs2, int ys2, int rop);
    // A device context compatible with pDC holding a cx × cy bitmap of pDC's colour format.
    // Returns the bitmap object selected before (the platform's memory device contexts start
    // with none, so null here).
    virtual CGdiObject* Create(CDC* pDC, int cx, int cy);
    // Deletes the bitmap, if any, after taking it out of the device context.
    virtual void DeleteBitmap();

    CDib m_bitmap;
    CGdiObject* m_pOldBitmap = nullptr;

private:
    CGdiObject* SelectOwnBitmap();
    void ReleaseBitmap();
    bool m_bSelected = false;
};
