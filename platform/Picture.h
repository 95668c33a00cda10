// Picture loading from memory (CreateStreamOnHGlobal, OleLoadPicture), standing in for the
// system's picture loader: every image format that Qt reads is decoded into a 24-bit
// bottom-up bitmap section.
#pragma once

#include "AfxTypes.h"
#include "Bitmap.h"
#include "GlobalMem.h"

#include <cstdint>
#include <vector>

using ULONG = std::uint32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Reference-counted objects; the creator holds the first reference.
class IUnknown {
public:
    ULONG AddRef() { return ++m_refs; }
    ULONG Release();

protected:
    virtual ~IUnknown() = default;

private:
    ULONG m_refs = 1;
};

// A read stream over the bytes of a global memory block.
class IStream : public IUnknown {
public:
    IStream(HGLOBAL hGlobal, BOOL deleteOnRelease)
        : m_hGlobal(hGlobal), m_bDelete(deleteOnRelease) {}
    // Copies up to count bytes from the current position; the number copied goes to *pRead.
    HRESULT Read(void* buffer, ULONG count, ULONG* pRead);

protected:
    ~IStream() override;

private:
    HGLOBAL m_hGlobal;
    BOOL m_bDelete;
    SIZE_T m_pos = 0;
};

// A decoded picture. GetBitmap stands in for get_Handle followed by GetObject on the handle:
// it reports the picture's 24-bit bitmap section, whose pixel memory the picture owns.
class IPicture : public IUnknown {
public:
    IPicture(int width, int height, std::vector<BYTE> bits);
    HRESULT GetBitmap(BITMAP* pbm);

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<BYTE> m_bits;
};

// The stream does not own the block unless deleteOnRelease is set.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL deleteOnRelease, IStream** ppStream);
// Decodes size bytes from the stream. The run-mode flag and the interface choice of the
// system's call have no meaning here: the result is always a picture holding a bitmap.
HRESULT OleLoadPicture(IStream* pStream, LONG size, BOOL runMode, IPicture** ppPicture);
