// CImgFileBmp: the BMP files it writes, byte by byte and through ImageMagick, and what it reads.
#include "ImgFileBmp.h"

#include "ImageBlock.h"
#include "ImgFileTestUtil.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Blocks from AllocImageBlock and from Load have to go back through FreeImageBlock, so the smart
// pointer must not use plain delete.
struct BlockDeleter {
    void operator()(BITMAPINFOHEADER* p) const { FreeImageBlock(p); }
};
using Block = std::unique_ptr<BITMAPINFOHEADER, BlockDeleter>;

// A block of w × h with every pixel byte drawn at random and the row filler left zero.
Block RandomBlock(LONG w, LONG h, unsigned seed) {
    Block b(AllocImageBlock(w, h));
    std::mt19937 rng(seed);
    BYTE* p = ImageBlockBits(b.get());
    // Rows are a padded stride apart: for w = 5 it is 16, while the inner loop writes 15 bytes and
    // never touches the filler.
    const size_t row = ImageRowBytes(w);
    for (LONG y = 0; y < h; ++y)
        for (size_t x = 0; x < 3 * static_cast<size_t>(w); ++x)
            p[y * row + x] = static_cast<BYTE>(rng());
    return b;
}

using BmpTest = TempDirTest;

} // namespace

TEST_F(BmpTest, OnePixelFileHasFiftyEightBytes) {
    const std::string path = Path("one.bmp");
    BITMAPINFOHEADER head{};
    head.biWidth = 1;
    head.biHeight = 1;
    // This value and the resolution below are wrong on purpose; neither may reach the file.
    head.biBitCount = 8; // rewritten by Save
    head.biXPelsPerMeter = 77;
    const BYTE pixel[4] = {0x11, 0x22, 0x33, 0};
    ASSERT_EQ(CImgFileBmp().Save(pixel, &head, path.c_str()), 1);

    const auto b = ReadBytes(path);
    // One pixel takes 3 bytes and its row is padded to 4, which with 54 bytes of headers makes 58.
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), 58u);
    EXPECT_EQ(U16(b, 6), 0u);
    EXPECT_EQ(U16(b, 8), 0u);
    EXPECT_EQ(U32(b, 10), 54u);
    // The info header starts at offset 14 with its own size, 40. The pixel offset read just above
    // is 14 + 40 = 54.
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 1u);
    EXPECT_EQ(U32(b, 22), 1u);
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), 4u);
    // Resolution, colours used and important colours. The 77 set above would show up at offset 38.
    for (size_t at : {38, 42, 46, 50})
        EXPECT_EQ(U32(b, at), 0u) << "field at " << at;
    EXPECT_EQ(b[54], 0x11);
    EXPECT_EQ(b[55], 0x22);
    EXPECT_EQ(b[56], 0x33);
    EXPECT_EQ(b[57], 0);
    // The caller's header was rewritten in place.
    EXPECT_EQ(head.biBitCount, 24);
    EXPECT_EQ(head.biSizeImage, 4u);
    EXPECT_EQ(head.biXPelsPerMeter, 0);
}

TEST_F(BmpTest, RowsArePaddedToFourBytes) {
    struct Case {
        LONG w, h;
        std::uint32_t sizeImage;
    };
    // Width 3 needs 9 bytes a row and is padded to 12; width 4 needs exactly 12 and gets no
    // filler, so three rows give 36.
    for (const Case c : {Case{2, 2, 16}, Case{3, 1, 12}, Case{4, 3, 36}, Case{5, 2, 32}}) {
        // All cases share one path. The second file, 66 bytes, is shorter than the first, 70, so
        // the size check also shows that Save leaves no old tail.
        const std::string path = Path("pad.bmp");
        Block block = RandomBlock(c.w, c.h, 1);
        ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(block.get()), block.get(), path.c_str()), 1);
        const auto b = ReadBytes(path);
        EXPECT_EQ(U32(b, 34), c.sizeImage) << c.w << "x" << c.h;
        EXPECT_EQ(U32(b, 2), c.sizeImage + 54);
        EXPECT_EQ(b.size(), c.sizeImage + 54);
    }
}

TEST_F(BmpTest, SaveRefusesSizesWithoutPixels) {
    // These few bytes are enough because the bad sizes must be refused before pixels are read.
    const BYTE pixels[16] = {};
    for (const auto& [w, h] :
         {std::pair{0, 1}, {1, 0}, {-2, 2}, {2, -2}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
        BITMAPINFOHEADER head{};
        head.biWidth = w;
        head.biHeight = h;
        EXPECT_EQ(CImgFileBmp().Save(pixels, &head, Path("bad.bmp").c_str()), 0) << w << "x" << h;
        // The refusal must come before the file is created, not after.
        EXPECT_FALSE(std::filesystem::exists(Path("bad.bmp")));
    }
    BITMAPINFOHEADER head{};
    // A valid size, so that only the missing folder can make this save fail.
    head.biWidth = head.biHeight = 1;
    EXPECT_EQ(CImgFileBmp().Save(pixels, &head, Path("no/such/dir.bmp").c_str()), 0);
}

TEST_F(BmpTest, RoundTripGivesTheSamePixels) {
    // The filler of a row is the width modulo 4, and these widths cover all four values: 1, 2, 3
    // and, with 64, none.
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 2}, {3, 5}, {7, 3}, {17, 9}, {64, 1}}) {
        const std::string path = Path("rt.bmp");
        Block block = RandomBlock(w, h, static_cast<unsigned>(w * 31 + h));
        const size_t bits = ImageBitsSize(w, h);
        ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(block.get()), block.get(), path.c_str()), 1);
        Block back(CImgFileBmp().Load(path.c_str()));
        ASSERT_TRUE(back) << w << "x" << h;
        // The pixels follow the header directly, so one comparison covers both, filler included.
        // The header in block is the one Save has rewritten, and Load must build an identical one.
        EXPECT_EQ(std::memcmp(back.get(), block.get(), sizeof(BITMAPINFOHEADER) + bits), 0);
    }
}

TEST_F(BmpTest, ImageMagickReadsOurFiles) {
    // Pixel (x, y) from the top has red 10x, green 20y, blue 7; ImageMagick names pixels top-down.
    const LONG w = 5, h = 3;
    Block block(AllocImageBlock(w, h));
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            // Rows are stored from the bottom up, hence h - 1 - y. Pixel (2, 1) lies at 1 * 16 + 6
            // = 22 and gets blue 7, green 20, red 20.
            BYTE* p = ImageBlockBits(block.get()) + (h - 1 - y) * ImageRowBytes(w) + 3 * x;
            p[0] = 7;
            p[1] = static_cast<BYTE>(20 * y);
            p[2] = static_cast<BYTE>(10 * x);
        }
    const std::string path = Path("im.bmp");
    ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(block.get()), block.get(), path.c_str()), 1);
    // The first call prints format, size and depth, the loop then the four corners and one inner
    // pixel. A flip in either direction would swap the corners.
    const std::string out =
        RunCapture("identify -format '%m %w %h %z ' '" + path +
                   "' && for p in 0,0 4,0 0,2 4,2 2,1; do identify -format "
                   "\"%[fx:int(255*p{$p}.r)],%[fx:int(255*p{$p}.g)],%[fx:int(255*p{$p}.b)] \" '" +
                   path + "'; done");
    EXPECT_EQ(out, "BMP3 5 3 8 0,0,7 40,0,7 0,40,7 40,40,7 20,20,7 ");
}

TEST_F(BmpTest, EightBitFileOfWidthThreeUsesFourByteIndexRows) {
    // The colour table has 256 entries of 4 bytes, so the pixels start 1024 bytes after the
    // headers.
    ByteWriter f = BmpHead(3, 2, 8, 1, 54 + 1024);
    for (int i = 0; i < 256; ++i) // entry i: blue i, green 255 - i, red i / 2
        f.u8(static_cast<std::uint32_t>(i)).u8(255u - i).u8(i / 2u).u8(0);
    // The filler byte is not zero, so a reader that took rows as three bytes long would pick it up
    // as an index.
    f.u8(1).u8(2).u8(3).u8(0xEE);     // bottom row and its filler
    f.u8(200).u8(0).u8(255).u8(0xEE); // top row
    const std::string path = Path("pal.bmp");
    WriteBytes(path, f.bytes);

    Block block(CImgFileBmp().Load(path.c_str()));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->biBitCount, 24);
    EXPECT_EQ(block->biSizeImage, 24u); // rows of 12 bytes
    const BYTE* p = ImageBlockBits(block.get());
    // Load keeps the bottom row first, so the indices stand here in file order. Index 200 becomes
    // blue 200, green 55, red 100.
    const int indices[2][3] = {{1, 2, 3}, {200, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int i = indices[y][x];
            const BYTE* px = p + 12 * y + 3 * x;
            EXPECT_EQ(px[0], i);
            EXPECT_EQ(px[1], 255 - i);
            EXPECT_EQ(px[2], i / 2);
        }
    // Three pixels fill bytes 0 to 8 of a 12-byte row; the remaining three must not carry over
    // anything from the file.
    for (int y = 0; y < 2; ++y)
        for (int k = 9; k < 12; ++k)
            EXPECT_EQ(p[12 * y + k], 0) << "filler stays clear";
}

TEST_F(BmpTest, RefusesOtherBitCountsAndPlanes) {
    struct Case {
        int bits, planes;
    };
    for (const Case c :
         {Case{4, 1}, Case{32, 1}, Case{1, 1}, Case{16, 1}, Case{24, 0}, Case{24, 2}, Case{8, 3}}) {
        ByteWriter f = BmpHead(2, 2, c.bits, c.planes);
        // Far more data than a 2 x 2 picture needs, so a refusal cannot be due to a short file.
        // The cases with 24 and 8 bits fail on the number of planes alone.
        f.bytes.resize(f.bytes.size() + 4096, 0x55);
        WriteBytes(Path("x.bmp"), f.bytes);
        EXPECT_EQ(CImgFileBmp().Load(Path("x.bmp").c_str()), nullptr)
            << c.bits << " bits, " << c.planes << " planes";
    }
}

TEST_F(BmpTest, SuppliedBlockIsFilledOnlyWhenItsSizeMatches) {
    Block saved = RandomBlock(4, 3, 9);
    const std::string path = Path("s.bmp");
    ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(saved.get()), saved.get(), path.c_str()), 1);

    // A raw pointer, because Load takes over the supplied block. Only after it has come back does
    // a Block own it again.
    BITMAPINFOHEADER* same = AllocImageBlock(4, 3);
    BITMAPINFOHEADER* got = CImgFileBmp().Load(path.c_str(), same);
    EXPECT_EQ(got, same);
    Block keep(got);
    // Three rows of 4 pixels at 3 bytes each: 36 bytes without filler.
    EXPECT_EQ(std::memcmp(ImageBlockBits(got), ImageBlockBits(saved.get()), 36), 0);

    // Of another width or height: released (leak checkers see it) and the load fails.
    EXPECT_EQ(CImgFileBmp().Load(path.c_str(), AllocImageBlock(5, 3)), nullptr);
    EXPECT_EQ(CImgFileBmp().Load(path.c_str(), AllocImageBlock(4, 2)), nullptr);
    // The size would match, but there is no file. The test keeps no pointer to this block, so
    // releasing it is up to Load here too.
    EXPECT_EQ(CImgFileBmp().Load(Path("missing.bmp").c_str(), AllocImageBlock(4, 3)), nullptr);
}

TEST_F(BmpTest, ShortAndLyingFilesFailWithoutReadingPastThem) {
    Block saved = RandomBlock(6, 4, 3);
    const std::string good = Path("good.bmp");
    ASSERT_EQ(CImgFileBmp().Save(ImageBlockBits(saved.get()), saved.get(), good.c_str()), 1);
    const auto bytes = ReadBytes(good);

    ByteWriter pal = BmpHead(3, 2, 8);
    // Headers, a full colour table and two index rows of 4 bytes: exactly complete, so that
    // cutting a single byte makes it too short.
    pal.bytes.resize(54 + 1024 + 8, 1);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"half a header", {bytes.begin(), bytes.begin() + 30}},
        {"headers only", {bytes.begin(), bytes.begin() + 54}},
        {"last pixel byte missing", {bytes.begin(), bytes.end() - 1}},
        {"8-bit, colour table cut", {pal.bytes.begin(), pal.bytes.begin() + 54 + 1000}},
        {"8-bit, last index row cut", {pal.bytes.begin(), pal.bytes.end() - 1}},
    };
    // Puts 2048 bytes behind a header that may claim anything, so the file has data but not what
    // the header promises.
    auto lying = [&](std::int32_t w, std::int32_t h, int bits, std::uint32_t off = 54) {
        ByteWriter f = BmpHead(w, h, bits, 1, off);
        f.bytes.resize(f.bytes.size() + 2048, 0x33);
        return f.bytes;
    };
    cases.push_back({"claims 1000 x 1000", lying(1000, 1000, 24)});
    cases.push_back({"8-bit claims 1000 x 1000", lying(1000, 1000, 8)});
    cases.push_back({"huge width and height", lying(0x7FFFFFFF, 0x7FFFFFFF, 24)});
    // A row takes 0x30000 bytes, and 0x10000 rows make 0x300000000. Cut to 32 bits that is 0,
    // which would seem to fit any file.
    cases.push_back({"size overflows 32 bits", lying(0x10000, 0x10000, 24)});
    cases.push_back({"8-bit size overflows", lying(0x40000000, 8, 8)});
    cases.push_back({"negative width", lying(-2, 2, 24)});
    cases.push_back({"negative height", lying(2, -2, 24)});
    cases.push_back({"zero width", lying(0, 2, 8)});
    cases.push_back({"offset past the end", lying(2, 2, 24, 100000)});
    // The picture needs 16 bytes, and 0xFFFFFFF0 + 16 wraps to 0 in 32 bits, so a check by plain
    // addition would let it through.
    cases.push_back({"offset near 4 GiB", lying(2, 2, 24, 0xFFFFFFF0u)});
    for (const Case& c : cases) {
        WriteBytes(Path("bad.bmp"), c.bytes);
        EXPECT_EQ(CImgFileBmp().Load(Path("bad.bmp").c_str()), nullptr) << c.what;
        // The same file again with a supplied block. For the headers that claim 2 x 2 its size
        // matches, so the failure must come from the file's contents.
        EXPECT_EQ(CImgFileBmp().Load(Path("bad.bmp").c_str(), AllocImageBlock(2, 2)), nullptr)
            << c.what;
    }
    EXPECT_EQ(CImgFileBmp().Load(dir.string().c_str()), nullptr) << "a folder";
}
