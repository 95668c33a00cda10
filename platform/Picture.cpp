// The picture loader on QImageReader, which also bounds what a picture may allocate.
#include "Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>
#include <cstring>

ULONG IUnknown::Release() {
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IStream::Read(void* buffer, ULONG count, ULONG* pRead) {
    SIZE_T size = GlobalSize(m_hGlobal);
    SIZE_T n = m_pos < size ? size - m_pos : 0;
    if (n > SIZE_T{count})
        n = count;
    if (n) {
        auto* data = static_cast<const BYTE*>(GlobalLock(m_hGlobal));
        std::memcpy(buffer, data + m_pos, n);
        GlobalUnlock(m_hGlobal);
        m_pos += n;
    }
    if (pRead)
        *pRead = static_cast<ULONG>(n);
    return S_OK;
}

IStream::~IStream() {
    if (m_bDelete)
        GlobalFree(m_hGlobal);
}

IPicture::IPicture(int width, int height, std::vector<BYTE> bits)
    : m_nWidth(width), m_nHeight(height), m_bits(std::move(bits)) {}

HRESULT IPicture::GetBitmap(BITMAP* pbm) {
    if (!pbm)
        return E_POINTER;
    pbm->bmType = 0;
    pbm->bmWidth = m_nWidth;
    pbm->bmHeight = m_nHeight;
    pbm->bmWidthBytes = static_cast<LONG>((3 * static_cast<size_t>(m_nWidth) + 3) & ~size_t{3});
    pbm->bmPlanes = 1;
    pbm->bmBitsPixel = 24;
    pbm->bmBits = m_bits.data();
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL deleteOnRelease, IStream** ppStream) {
    if (!ppStream)
        return E_POINTER;
    *ppStream = hGlobal ? new IStream(hGlobal, deleteOnRelease) : nullptr;
    return *ppStream ? S_OK : E_FAIL;
}

namespace {

// An uncompressed BMP's rows must lie within its bytes, as the BMP file reader requires: the
// decoder would otherwise make a picture of the size the head names out of a few bytes (a
// 70-byte file naming 2 x 8 million pixels), blank past the file's end.
bool RowsFitTheFile(const char* data, std::size_t size) {
    BITMAPFILEHEADER bf{};
    BITMAPINFOHEADER bi{};
    if (size < sizeof bf + sizeof bi || data[0] != 'B' || data[1] != 'M')
        return true;
    std::memcpy(&bf, data, sizeof bf);
    std::memcpy(&bi, data + sizeof bf, sizeof bi);
    if (bi.biSize < sizeof bi || bi.biCompression != 0 || bi.biBitCount == 0)
        return true; // an old-style head or compressed rows: the decoder knows their lengths
    const std::int64_t width = bi.biWidth, height = bi.biHeight;
    const std::int64_t rowBytes = (std::abs(width) * bi.biBitCount + 31) / 32 * 4; // below 2^45
    const std::int64_t room = static_cast<std::int64_t>(size) - bf.bfOffBits;
    if (room < 0)
        return false;
    // Rows times their length may pass 2^63: compared as a quotient instead.
    return rowBytes == 0 || std::abs(height) <= room / rowBytes;
}

} // namespace

HRESULT OleLoadPicture(IStream* pStream, LONG size, BOOL /*runMode*/, IPicture** ppPicture) {
    if (!ppPicture)
        return E_POINTER;
    *ppPicture = nullptr;
    if (!pStream || size <= 0)
        return E_FAIL;
    QByteArray bytes(size, Qt::Uninitialized);
    ULONG got = 0;
    pStream->Read(bytes.data(), static_cast<ULONG>(size), &got);
    bytes.truncate(static_cast<qsizetype>(got));

    if (!RowsFitTheFile(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return E_FAIL;

    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    QImage image = reader.read();
    if (image.isNull())
        return E_FAIL;
    // Transparent parts show the white a page would have under them.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                int a = 255 - qAlpha(s[x]);
                d[x] = qRgb(qRed(s[x]) + a, qGreen(s[x]) + a, qBlue(s[x]) + a);
            }
        }
        image = flat;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return E_OUTOFMEMORY;

    const size_t w = static_cast<size_t>(image.width());
    const size_t h = static_cast<size_t>(image.height());
    const size_t stride = (3 * w + 3) & ~size_t{3};
    std::vector<BYTE> bits(stride * h, 0);
    for (size_t y = 0; y < h; ++y) {
        const uchar* s = image.constScanLine(static_cast<int>(h - 1 - y));
        BYTE* d = bits.data() + y * stride;
        for (size_t x = 0; x < w; ++x) {
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    *ppPicture = new IPicture(image.width(), image.height(), std::move(bits));
    return S_OK;
}
