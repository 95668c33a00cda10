// CImgFileBmp: uncompressed BMP files, written as 24 bits, read from 24 or 8 bits.
#pragma once

#include "ImgFile.h"

class CFile;

class CImgFileBmp : public CImgFile {
public:
    LPBITMAPINFOHEADER Load(const char* path, LPBITMAPINFOHEADER pBlock = nullptr) override;
    // Rewrites *pHead from its biWidth and biHeight as an image block head, then writes the
    // file with the pixel rows at pBits. Returns 1, or 0 when the size is invalid or the
    // file cannot be created or written (a partly written file stays).
    virtual int Save(const void* pBits, LPBITMAPINFOHEADER pHead, const char* path);

private:
    static LPBITMAPINFOHEADER Read(CFile& file, LPBITMAPINFOHEADER& pBlock);
};
