// BMP file reading and writing with the framework's CFile.
#include "ImgFileBmp.h"

#include "File.h"
#include "ImageBlock.h"
#include "MemBuffBase.h"

namespace {
// 14 + 40 = 54 bytes, the offset at which Save puts the pixels.
constexpr DWORD kHeadBytes = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
constexpr WORD kTypeBM = 0x4D42;
} // namespace

int CImgFileBmp::Save(const void* pBits, LPBITMAPINFOHEADER pHead, const char* path) {
    // The head is normalised before anything is written, so biSizeImage below matches the padded
    // rows that pBits must hold. A zero or negative width or height ends here, before the file is
    // created.
    if (!pBits || !pHead || !SetImageHead(pHead, pHead->biWidth, pHead->biHeight))
        return 0;
    BITMAPFILEHEADER bf{};
    bf.bfType = kTypeBM;
    bf.bfSize = pHead->biSizeImage + kHeadBytes;
    bf.bfOffBits = kHeadBytes;

    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite))
        return 0;
    try {
        file.Write(&bf, sizeof bf);
        file.Write(pHead, sizeof *pHead);
        file.Write(pBits, pHead->biSizeImage);
        // Closing inside the try block turns an error at close into a result of 0 as well.
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// Read takes pBlock by reference, so after it returns or throws, pBlock names the block still
// owned here, or null. That allows one release below to cover a failed open, a rejected file and a
// read error without freeing twice.
LPBITMAPINFOHEADER CImgFileBmp::Load(const char* path, LPBITMAPINFOHEADER pBlock) {
    CFile file;
    LPBITMAPINFOHEADER result = nullptr;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        try {
            result = Read(file, pBlock);
        } catch (CFileException* e) {
            e->Delete();
        }
        // Abort closes without throwing, which matters because this line is outside the try block.
        file.Abort();
    }
    if (!result)
        FreeImageBlock(pBlock);
    return result;
}

// Reads the open file; pBlock becomes the block in use (or null), which the caller releases
// when the result is null. No size is trusted before it is checked against the file's length.
LPBITMAPINFOHEADER CImgFileBmp::Read(CFile& file, LPBITMAPINFOHEADER& pBlock) {
    BITMAPFILEHEADER bf{};
    BITMAPINFOHEADER bi{};
    if (file.Read(&bf, sizeof bf) != sizeof bf || file.Read(&bi, sizeof bi) != sizeof bi)
        return nullptr;
    if (bi.biPlanes != 1)
        return nullptr;
    const LONG w = bi.biWidth;
    const LONG h = bi.biHeight;
    const std::size_t bits = ImageBitsSize(w, h);
    // A negative height, which marks a top-down BMP, gives size 0 and is refused here.
    if (bits == 0)
        return nullptr;
    const ULONGLONG length = file.GetLength();

    if (bi.biBitCount == 24) {
        // The offset is tested first so that the unsigned subtraction cannot wrap. With length
        // 1000 and offset 54, at most 946 bytes of pixels are accepted.
        if (bf.bfOffBits > length || bits > length - bf.bfOffBits)
            return nullptr;
        if (file.Seek(bf.bfOffBits, CFile::begin) != bf.bfOffBits)
            return nullptr;
        // The block is taken only after the size checks, so a header claiming a huge picture in a
        // short file causes no large allocation.
        pBlock = TakeImageBlock(pBlock, w, h);
        if (!pBlock)
            return nullptr;
        if (file.Read(ImageBlockBits(pBlock), static_cast<UINT>(bits)) != bits)
            return nullptr;
        return pBlock;
    }
    if (bi.biBitCount == 8) {
        // One byte per pixel, padded to 4: a width of 5 gives 8 bytes.
        const std::size_t indexRow = (static_cast<std::size_t>(w) + 3) & ~std::size_t{3};
        const ULONGLONG need = kHeadBytes + 256 * sizeof(RGBQUAD) + indexRow * h;
        if (need > length)
            return nullptr;
        pBlock = TakeImageBlock(pBlock, w, h);
        if (!pBlock)
            return nullptr;
        CMemBuffBase<tagRGBQUAD> table;
        CMemBuffBase<unsigned char> index;
        table.Resize(256);
        index.Resize(static_cast<int>(indexRow));
        if (!table.m_pBuff || !index.m_pBuff)
            return nullptr;
        // The file position is just past the two headers, so the colour table is read from there
        // without a seek.
        if (file.Read(table.m_pBuff, 256 * sizeof(RGBQUAD)) != 256 * sizeof(RGBQUAD))
            return nullptr;
        const std::size_t row = ImageRowBytes(w);
        BYTE* out = ImageBlockBits(pBlock);
        // File and block both store the bottom row first, so rows are copied in file order. The
        // two strides differ: for width 5, 8 bytes are read and out advances by 16.
        for (LONG y = 0; y < h; ++y, out += row) {
            if (file.Read(index.m_pBuff, static_cast<UINT>(indexRow)) != indexRow)
                return nullptr;
            for (LONG x = 0; x < w; ++x) {
                // An index byte is at most 255, so it stays within the 256 entries.
                const tagRGBQUAD& c = table.m_pBuff[index.m_pBuff[x]];
                out[3 * x] = c.rgbBlue;
                out[3 * x + 1] = c.rgbGreen;
                out[3 * x + 2] = c.rgbRed;
            }
        }
        return pBlock;
    }
    return nullptr;
}
