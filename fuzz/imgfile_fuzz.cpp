// The picture loaders on arbitrary bytes: the BMP reader from a file and the picture loader from
// a memory block, with and without a supplied block. Each gives null or a whole 24-bit block of
// the size its head names (every pixel byte is read, so a short block is a fault).
#include "FuzzSupport.h"
#include "GlobalMem.h"
#include "ImageBlock.h"
#include "ImgFileBmp.h"
#include "ImgFileCom.h"

#include <QGuiApplication>

#include <cstring>

namespace {

// Checks a loaded block and frees it.
void CheckAndFree(LPBITMAPINFOHEADER block) {
    if (!block)
        return;
    FUZZ_CHECK(block->biSize == sizeof(BITMAPINFOHEADER));
    FUZZ_CHECK(block->biBitCount == 24 && block->biPlanes == 1);
    const std::size_t bits = ImageBitsSize(block->biWidth, block->biHeight);
    FUZZ_CHECK(bits > 0 && block->biSizeImage == bits);
    const BYTE* p = ImageBlockBits(block);
    unsigned sum = 0;
    for (std::size_t i = 0; i < bits; ++i)
        sum += p[i];
    volatile unsigned sink = sum;
    (void)sink;
    FreeImageBlock(block);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The picture loader's formats come with the GUI library and its plugins.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    // The decoders' complaints about damaged files would drown the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quavio::fuzz::MemFile file;
    // The last byte chooses whether a block of 3 x 2 pixels is supplied.
    const bool supply = size > 0 && (data[size - 1] & 1);
    const char* path = file.Set(data, size);
    CheckAndFree(CImgFileBmp().Load(path, supply ? AllocImageBlock(3, 2) : nullptr));
    CheckAndFree(CImgFileCom().Load(path, supply ? AllocImageBlock(3, 2) : nullptr));
    if (size > 0) {
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
        FUZZ_CHECK(mem);
        std::memcpy(GlobalLock(mem), data, size);
        GlobalUnlock(mem);
        CheckAndFree(CImgFileCom().LoadFromGlobal(mem, supply ? AllocImageBlock(3, 2) : nullptr));
        GlobalFree(mem);
    }
    return 0;
}
