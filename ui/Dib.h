// CDib: a bitmap with loaders from files, resources and memory, and saving as a BMP file. The
// pictures it makes are 24-bit sections.
#pragma once

#include "Bitmap.h"
#include "Dc.h"
#include "GlobalMem.h"

class CDib : public CBitmap {
public:
    // A picture file of any format the picture loader reads, held as a resource of the given type.
    virtual BOOL LoadFromResource(UINT nID, LPCTSTR lpszType);
    // A picture file of any format the picture loader reads.
    virtual BOOL LoadFromFile(LPCTSTR lpszPath);
    // A BMP file, through the system's bitmap loader.
    virtual BOOL LoadBmpFile(LPCTSTR lpszPath);
    virtual BOOL LoadBitmapResource(UINT nID);
    // A black 24-bit section of w × h pixels. Returns 1, or 0 when it cannot be made.
    virtual BOOL Create24(int w, int h);
    // Writes the attached 24-bit section as a BMP file; 0 without one or when writing fails.
    virtual BOOL SaveBmp(LPCTSTR lpszPath);
    // Fills *pbm when a bitmap is attached (else leaves it); returns pbm.
    virtual BITMAP* GetBitmap(BITMAP* pbm);
    // The picture file in hMem (the block's own size counts; dwSize is not used).
    virtual BOOL LoadFromMemory(HGLOBAL hMem, DWORD dwSize);

private:
    BOOL LoadFromBytes(const void* data, SIZE_T size);
};
