// CImgFile: a reader of one kind of picture file into an image block.
#pragma once

#include "Bitmap.h"

class CImgFile {
public:
    virtual ~CImgFile() = default;
    // Reads the file into pBlock when it is given and of the picture's size, else into a new
    // block. Returns the filled block, or null; a supplied block is consumed either way.
    virtual LPBITMAPINFOHEADER Load(const char* path, LPBITMAPINFOHEADER pBlock = nullptr) = 0;
};
