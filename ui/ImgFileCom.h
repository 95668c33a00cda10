// CImgFileCom: any picture format the system's picture loader reads, into an image block.
#pragma once

#include "GlobalMem.h"
#include "ImgFile.h"

class CImgFileCom : public CImgFile {
public:
    LPBITMAPINFOHEADER Load(const char* path, LPBITMAPINFOHEADER pBlock = nullptr) override;
    // Decodes the picture file held in hMem, which stays the caller's.
    virtual LPBITMAPINFOHEADER LoadFromGlobal(HGLOBAL hMem, LPBITMAPINFOHEADER pBlock = nullptr);
};
