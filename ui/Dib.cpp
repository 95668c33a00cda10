// CDib: pictures decoded into image blocks, copied row by row into 24-bit sections (the
// platform's sections are top-down, image blocks bottom-up).
#include "Dib.h"

#include "DibSection.h"
#include "File.h"
#include "ImageBlock.h"
#include "ImgFileBmp.h"
#include "ImgFileCom.h"
#include "WinApp.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {
// Row y counted from the top of a section described by ds.
BYTE* SectionRow(const DIBSECTION& ds, LONG y) {
    // A negative biHeight marks a top-down section, where row y is stored at y. Otherwise storage
    // starts at the bottom: of 10 rows, row 0 lies at index 9.
    const LONG row = ds.dsBmih.biHeight < 0 ? y : ds.dsBm.bmHeight - 1 - y;
    return static_cast<BYTE*>(ds.dsBm.bmBits) +
           static_cast<std::size_t>(row) * ds.dsBm.bmWidthBytes;
}
} // namespace

BOOL CDib::Create24(int w, int h) {
    // Sizes for which ImageBitsSize gives 0 are refused before any bitmap is created.
    if (ImageBitsSize(w, h) == 0)
        return 0;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h; // top-down, the order the platform keeps pictures in
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!hBitmap)
        return 0;
    Attach(reinterpret_cast<HGDIOBJ>(hBitmap));
    return 1;
}

// Returns pbm whether or not it was filled, so the result does not report success; with no bitmap
// attached the structure keeps its earlier contents.
BITMAP* CDib::GetBitmap(BITMAP* pbm) {
    if (m_hObject && pbm)
        ::GetObject(m_hObject, sizeof(BITMAP), pbm);
    return pbm;
}

// Decodes into a temporary image block, then copies that into a new section. The memory handle
// stays the caller's to free.
BOOL CDib::LoadFromMemory(HGLOBAL hMem, DWORD) {
    LPBITMAPINFOHEADER block = CImgFileCom().LoadFromGlobal(hMem);
    if (!block)
        return 0;
    const LONG w = block->biWidth, h = block->biHeight;
    BOOL done = 0;
    DIBSECTION ds{};
    // GetObject returns the full DIBSECTION size only for a DIB section, so the match guarantees
    // that bmBits and the header are filled in.
    if (Create24(w, h) && ::GetObject(m_hObject, sizeof ds, &ds) == sizeof ds) {
        const std::size_t row = ImageRowBytes(w);
        const BYTE* from = ImageBlockBits(block);
        // With h = 3, section row 0 takes block row 2 and row 2 takes block row 0.
        for (LONG y = 0; y < h; ++y) // block rows are bottom-up
            std::memcpy(SectionRow(ds, y), from + static_cast<std::size_t>(h - 1 - y) * row, row);
        done = 1;
    }
    // The block is freed here on both outcomes, so the copy above must not return early.
    FreeImageBlock(block);
    return done;
}

// Copies the data because LoadFromMemory takes a global memory handle; the copy is released
// whether or not decoding succeeds.
BOOL CDib::LoadFromBytes(const void* data, SIZE_T size) {
    HGLOBAL hMem = GlobalAlloc(GMEM_FIXED, size);
    if (!hMem)
        return 0;
    std::memcpy(GlobalLock(hMem), data, size);
    GlobalUnlock(hMem);
    const BOOL done = LoadFromMemory(hMem, static_cast<DWORD>(size));
    GlobalFree(hMem);
    return done;
}

BOOL CDib::LoadFromFile(LPCTSTR lpszPath) {
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone))
        return 0;
    std::vector<BYTE> bytes;
    try {
        const ULONGLONG length = file.GetLength();
        // The upper limit keeps the length within the UINT passed to Read and the DWORD passed on
        // by LoadFromBytes.
        if (length == 0 || length > 0x7FFFFFFF)
            return 0;
        bytes.resize(static_cast<std::size_t>(length));
        // A short read counts as failure, so a partial file never reaches the decoder.
        if (file.Read(bytes.data(), static_cast<UINT>(length)) != length)
            return 0;
        file.Close();
    } catch (CFileException* e) {
        // MFC throws file exceptions by pointer, and the handler must release them with Delete.
        e->Delete();
        return 0;
    }
    return LoadFromBytes(bytes.data(), bytes.size());
}

// Each lookup step runs only if the one before succeeded. The locked bytes belong to the module
// and need no freeing.
BOOL CDib::LoadFromResource(UINT nID, LPCTSTR lpszType) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC info = FindResource(module, MAKEINTRESOURCE(nID), lpszType);
    HANDLE data = info ? LoadResource(module, info) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = info ? SizeofResource(module, info) : 0;
    if (!bytes || size == 0)
        return 0;
    return LoadFromBytes(bytes, size);
}

// Bypasses the decoder: the section keeps the file's own colour depth, so SaveBmp may refuse a
// picture loaded this way.
BOOL CDib::LoadBmpFile(LPCTSTR lpszPath) {
    HANDLE h = LoadImage(nullptr, lpszPath, IMAGE_BITMAP, 0, 0,
                         LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE);
    Attach(reinterpret_cast<HGDIOBJ>(h));
    return h != nullptr;
}

BOOL CDib::LoadBitmapResource(UINT nID) {
    HANDLE h = LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(nID), IMAGE_BITMAP, 0, 0,
                         LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
    Attach(reinterpret_cast<HGDIOBJ>(h));
    return h != nullptr;
}

// Accepts only 24-bit sections, since the rows are copied unconverted into an image block.
BOOL CDib::SaveBmp(LPCTSTR lpszPath) {
    DIBSECTION ds{};
    if (!m_hObject || ::GetObject(m_hObject, sizeof ds, &ds) != sizeof ds ||
        ds.dsBm.bmBitsPixel != 24 || !ds.dsBm.bmBits)
        return 0;
    const LONG w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    // The deleter frees the block on every exit, including after Save has written it.
    std::unique_ptr<BITMAPINFOHEADER, void (*)(LPBITMAPINFOHEADER)> block(AllocImageBlock(w, h),
                                                                          FreeImageBlock);
    if (!block)
        return 0;
    const std::size_t row = ImageRowBytes(w);
    for (LONG y = 0; y < h; ++y) // the file's rows are bottom-up
        std::memcpy(ImageBlockBits(block.get()) + static_cast<std::size_t>(h - 1 - y) * row,
                    SectionRow(ds, y), row);
    return CImgFileBmp().Save(ImageBlockBits(block.get()), block.get(), lpszPath);
}
