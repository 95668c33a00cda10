// Picture files through the picture loader: stream on the memory block, decode, copy rows.
#include "ImgFileCom.h"

#include "File.h"
#include "ImageBlock.h"
#include "Picture.h"

#include <cstring>

// Decodes a picture held in global memory into an image block; Load reads a file into such memory
// and hands it on. Both consume the supplied block: it is either returned filled or released. The
// stream is created with FALSE, so releasing it leaves hMem to its owner, which for Load means
// freeing it after decoding.
LPBITMAPINFOHEADER CImgFileCom::LoadFromGlobal(HGLOBAL hMem, LPBITMAPINFOHEADER pBlock) {
    LPBITMAPINFOHEADER result = nullptr;
    IStream* stream = nullptr;
    const SIZE_T size = GlobalSize(hMem);
    if (size > 0 && size <= 0x7FFFFFFF && SUCCEEDED(CreateStreamOnHGlobal(hMem, FALSE, &stream))) {
        IPicture* picture = nullptr;
        if (SUCCEEDED(OleLoadPicture(stream, static_cast<LONG>(size), FALSE, &picture))) {
            BITMAP bm{};
            // The single memcpy below needs 24-bit rows with exactly the block's padding, so other
            // layouts are refused. For width 5 bmWidthBytes must be 16.
            if (SUCCEEDED(picture->GetBitmap(&bm)) && bm.bmBitsPixel == 24 && bm.bmBits &&
                static_cast<std::size_t>(bm.bmWidthBytes) == ImageRowBytes(bm.bmWidth)) {
                pBlock = TakeImageBlock(pBlock, bm.bmWidth, bm.bmHeight);
                if (pBlock) {
                    // The pixels are copied before the picture is released, so the result does not
                    // depend on its lifetime.
                    std::memcpy(ImageBlockBits(pBlock), bm.bmBits,
                                ImageBitsSize(bm.bmWidth, bm.bmHeight));
                    result = pBlock;
                }
            }
            picture->Release();
        }
        stream->Release();
    }
    if (!result)
        FreeImageBlock(pBlock);
    return result;
}

LPBITMAPINFOHEADER CImgFileCom::Load(const char* path, LPBITMAPINFOHEADER pBlock) {
    CFile file;
    HGLOBAL hMem = nullptr;
    if (file.Open(path, CFile::modeRead)) {
        try {
            const ULONGLONG length = file.GetLength();
            // The upper limit keeps the length within the LONG that the picture loader takes.
            if (length > 0 && length <= 0x7FFFFFFF)
                hMem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length));
            if (hMem) {
                const UINT got = file.Read(GlobalLock(hMem), static_cast<UINT>(length));
                GlobalUnlock(hMem);
                // GlobalFree returns null on success, so a short read ends in the same null test
                // as a failed open.
                if (got != length)
                    hMem = GlobalFree(hMem);
            }
        } catch (CFileException* e) {
            e->Delete();
            hMem = GlobalFree(hMem);
        }
        file.Abort();
    }
    if (!hMem) {
        FreeImageBlock(pBlock);
        return nullptr;
    }
    // From here LoadFromGlobal owns pBlock, so it must not be released again.
    LPBITMAPINFOHEADER result = LoadFromGlobal(hMem, pBlock);
    GlobalFree(hMem);
    return result;
}
