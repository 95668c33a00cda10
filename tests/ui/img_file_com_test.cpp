// CImgFileCom: pictures of the formats Qt reads, decoded into 24-bit image blocks.
#include "ImgFileCom.h"

#include "ImageBlock.h"
#include "ImgFileBmp.h"
#include "ImgFileTestUtil.h"

#include <QFile>
#include <QImage>

#include <cstring>
#include <memory>

namespace {

// Saves pictures with Qt, loads them back through CImgFileCom and compares the resulting image
// block with the pixels that went in. Every block to be kept is held in a Block, whose deleter
// hands it to FreeImageBlock, so an assertion that ends a test early does not leak it. Pattern
// makes the source picture, and BlockPixel turns the block's storage order back into top-down
// coordinates, so its result compares directly with QImage::pixel. The later tests feed damaged
// files, memory handles and blocks supplied by the caller, where ownership depends on whether the
// load succeeds.
struct BlockDeleter {
    void operator()(BITMAPINFOHEADER* p) const { FreeImageBlock(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, BlockDeleter>;

// A picture whose pixel (x, y), counted from the top, is (13x, 29y, 255 - 7x).
QImage Pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(13 * x % 256, 29 * y % 256, 255 - 7 * x % 256));
    return image;
}

// Pixel (x, y) from the top of a block, as (red, green, blue).
QRgb BlockPixel(BITMAPINFOHEADER* b, int x, int y) {
    // Rows are stored bottom up, so row y from the top is row biHeight - 1 - y in memory. In a 7 x
    // 5 block with 24-byte rows, pixel (2, 1) starts at 3 * 24 + 6 = 78.
    const BYTE* p = ImageBlockBits(b) + (b->biHeight - 1 - y) * ImageRowBytes(b->biWidth) + 3 * x;
    // The bytes lie as blue, green, red; qRgb adds full alpha, as QImage::pixel does for an RGB32
    // image.
    return qRgb(p[2], p[1], p[0]);
}

using ComTest = TempDirTest;

} // namespace

TEST_F(ComTest, LosslessFormatsGiveTheExactPixels) {
    const QImage image = Pattern(7, 5);
    for (const char* format : {"PNG", "BMP", "PPM", "XPM"}) {
        const std::string path = Path(std::string("p.") + format);
        ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << format;
        Block block(CImgFileCom().Load(path.c_str()));
        ASSERT_TRUE(block) << format;
        EXPECT_EQ(block->biSize, 40u);
        EXPECT_EQ(block->biWidth, 7);
        EXPECT_EQ(block->biHeight, 5);
        EXPECT_EQ(block->biBitCount, 24);
        // Seven pixels take 21 bytes, padded to 24 because rows end on a four-byte boundary.
        EXPECT_EQ(block->biSizeImage, 24u * 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(BlockPixel(block.get(), x, y), image.pixel(x, y))
                    << format << " at " << x << "," << y;
    }
}

TEST_F(ComTest, JpegIsDecodedToItsSizeAndNearItsColours) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    const std::string path = Path("p.jpg");
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG", 95));
    Block block(CImgFileCom().Load(path.c_str()));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->biWidth, 16);
    EXPECT_EQ(block->biHeight, 8);
    const QRgb c = BlockPixel(block.get(), 5, 3);
    // JPEG is lossy even on a plain colour, so each channel may be off by up to 6.
    EXPECT_NEAR(qRed(c), 200, 6);
    EXPECT_NEAR(qGreen(c), 40, 6);
    EXPECT_NEAR(qBlue(c), 90, 6);
}

TEST_F(ComTest, AgreesWithTheBmpReaderOnOurOwnFiles) {
    Block saved(AllocImageBlock(9, 4));
    // A row of 9 pixels has 27 colour bytes padded to 28. Only the colour bytes are filled; every
    // 28th byte keeps the value AllocImageBlock gave it, since the comparison below includes the
    // padding.
    for (size_t i = 0; i < saved->biSizeImage; ++i)
        if (i % ImageRowBytes(9) < 27)
            ImageBlockBits(saved.get())[i] = static_cast<BYTE>(i * 37);
    const std::string path = Path("own.bmp");
    ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(saved.get()), saved.get(), path.c_str()), 1);
    Block viaCom(CImgFileCom().Load(path.c_str()));
    ASSERT_TRUE(viaCom);
    // Compares the 40 header bytes and the 4 * 28 = 112 pixel bytes in one go, which relies on the
    // pixels following the header directly.
    EXPECT_EQ(std::memcmp(viaCom.get(), saved.get(), 40 + saved->biSizeImage), 0);
}

TEST_F(ComTest, TransparencyShowsWhite) {
    QImage image(2, 1, QImage::Format_ARGB32);
    // The hidden colour is black, so a loader that merely dropped the alpha channel would give
    // black here instead of white.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    const std::string path = Path("a.png");
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    Block block(CImgFileCom().Load(path.c_str()));
    ASSERT_TRUE(block);
    EXPECT_EQ(BlockPixel(block.get(), 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(BlockPixel(block.get(), 1, 0), qRgb(255, 0, 0));
}

TEST_F(ComTest, UnreadableFilesFailAndConsumeTheSuppliedBlock) {
    WriteBytes(Path("empty.png"), {});
    WriteBytes(Path("junk.png"), std::vector<std::uint8_t>(300, 0x5A));
    // Half of a real PNG still has a valid signature, so the decoder accepts the format and runs
    // out of data later, unlike with the junk file.
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(Path("cut.png")), "PNG");
    auto cut = ReadBytes(Path("cut.png"));
    cut.resize(cut.size() / 2);
    WriteBytes(Path("cut.png"), cut);
    for (const char* name : {"empty.png", "junk.png", "cut.png", "missing.png"}) {
        EXPECT_EQ(CImgFileCom().Load(Path(name).c_str()), nullptr) << name;
        // Load takes over the supplied block even when it fails. The test therefore keeps no
        // pointer to it, and freeing it here as well would release it twice.
        EXPECT_EQ(CImgFileCom().Load(Path(name).c_str(), AllocImageBlock(4, 4)), nullptr) << name;
    }
    EXPECT_EQ(CImgFileCom().Load(dir.string().c_str()), nullptr) << "a folder";
}

TEST_F(ComTest, LoadFromGlobalFillsAMatchingBlockAndLeavesTheMemoryToTheCaller) {
    const std::string path = Path("g.png");
    ASSERT_TRUE(Pattern(3, 2).save(QString::fromStdString(path), "PNG"));
    const auto bytes = ReadBytes(path);
    HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(hMem), bytes.data(), bytes.size());
    GlobalUnlock(hMem);

    BITMAPINFOHEADER* mine = AllocImageBlock(3, 2);
    BITMAPINFOHEADER* got = CImgFileCom().LoadFromGlobal(hMem, mine);
    EXPECT_EQ(got, mine);
    // On success the result is the supplied block itself, so just one of the two pointers may get
    // an owner.
    Block keep(got);
    EXPECT_EQ(BlockPixel(got, 2, 1), Pattern(3, 2).pixel(2, 1));
    // A 2 x 3 block has as many pixels as the 3 x 2 picture, yet it is refused: width and height
    // must each match.
    EXPECT_EQ(CImgFileCom().LoadFromGlobal(hMem, AllocImageBlock(2, 3)), nullptr);
    // The block is still the caller's and intact.
    EXPECT_EQ(GlobalSize(hMem), bytes.size());
    Block again(CImgFileCom().LoadFromGlobal(hMem));
    EXPECT_TRUE(again);
    GlobalFree(hMem);
    EXPECT_EQ(CImgFileCom().LoadFromGlobal(nullptr), nullptr);
}

TEST_F(ComTest, ABmpWhoseRowsTheFileDoesNotHoldIsRefused) {
    const QImage image = Pattern(6, 4);
    const std::string whole = Path("whole.bmp");
    ASSERT_TRUE(image.save(QString::fromStdString(whole), "BMP"));
    QFile file(QString::fromStdString(whole));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // The unchanged file must load first, so that the refusals below can only come from the
    // changes made to it.
    ASSERT_TRUE(Block(CImgFileCom().Load(whole.c_str())));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray tall = bytes; // the same 6 x 4 rows under a head naming 8 million of them
    const std::int32_t height = 0x00800002;
    // The height is at offset 22, after the 14-byte file header and 8 bytes into the info header;
    // the width is at 18. Calling data() detaches the copy, so bytes itself stays unchanged for
    // the next case.
    std::memcpy(tall.data() + 22, &height, sizeof height);
    QByteArray huge = bytes; // rows times their length beyond any integer: refused, no overflow
    const std::int32_t most = 0x7FFFFFFF;
    std::memcpy(huge.data() + 18, &most, sizeof most);
    std::memcpy(huge.data() + 22, &most, sizeof most);
    const Case cases[] = {
        {"cut.bmp", bytes.left(bytes.size() - 1)}, {"tall.bmp", tall}, {"huge.bmp", huge}};
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        // Closing flushes the buffered bytes, which must be on disk before Load opens the same
        // path.
        out.close();
        EXPECT_FALSE(Block(CImgFileCom().Load(path.c_str()))) << c.name;
    }
}
