// The BMP decoder against files written by ImageMagick and hand-built files for the depths it
// does not write with a 40-byte header; damaged and unsupported files must fail cleanly.
#include "images/BmpDecoder.h"
#include "ResTestSupport.h"
#include "images/PngDecoder.h"
#include "images/XimgConvert.h"

#include <gtest/gtest.h>

namespace {

struct ToolBmpCase {
    const char* file;
    const char* reference; // the same picture as PNG
    int format;
    int bpp;
};

class ToolMadeBmp : public testing::TestWithParam<ToolBmpCase> {};

TEST_P(ToolMadeBmp, DecodesToTheSamePixelsAsItsReference) {
    const ToolBmpCase& c = GetParam();
    const std::string bytes = ReadData(c.file);
    XIMG bmp;
    ASSERT_EQ(DecodeBmpBytes(Bytes(bytes), bytes.size(), &bmp), 1);
    EXPECT_EQ(bmp.format, c.format);
    EXPECT_EQ(bmp.bpp, c.bpp);
    EXPECT_EQ(bmp.reserved[1], 1);
    XIMG ref;
    ASSERT_EQ(DecodePngFile(DataPath(c.reference), &ref), 1);
    ASSERT_EQ(bmp.width, ref.width);
    ASSERT_EQ(bmp.height, ref.height);
    // Rows are DIB rows: one stride apart, and the rows of the file follow the colour table.
    for (int i = 1; i < bmp.height; ++i) {
        EXPECT_EQ(bmp.Row(i) - bmp.Row(i - 1), bmp.Stride());
    }
    EXPECT_EQ(XimgToRgba(bmp), XimgToRgba(ref));

    XIMG fromFile;
    ASSERT_EQ(DecodeBmpFile(DataPath(c.file), &fromFile), 1);
    EXPECT_EQ(XimgToRgba(fromFile), XimgToRgba(bmp));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ToolMadeBmp,
    testing::Values(ToolBmpCase{.file = "pal1.bmp", .reference = "ref1.png", .format = XIMG_PAL, .bpp = 1},
                    ToolBmpCase{.file = "pal4.bmp", .reference = "ref5x3.png", .format = XIMG_PAL, .bpp = 4},
                    ToolBmpCase{.file = "pal8.bmp", .reference = "ref30.png", .format = XIMG_PAL, .bpp = 8},
                    ToolBmpCase{
                        .file = "rgb24.bmp", .reference = "ref5x3.png", .format = XIMG_BGR, .bpp = 24}));

TEST(BmpDecoder, KeepsTheFilesBottomUpBgrRows) {
    const std::string bytes = ReadData("rgb24.bmp");
    XIMG img;
    ASSERT_EQ(DecodeBmpBytes(Bytes(bytes), bytes.size(), &img), 1);
    EXPECT_EQ(img.Stride(), 16); // 5 × 3 bytes rounded up to 4
    // Stored row 0 is the bottom picture row; its first pixel is (8, 16, 24) stored as B, G, R.
    const uint8_t* bottom = img.Row(0);
    EXPECT_EQ(bottom[0], 24);
    EXPECT_EQ(bottom[1], 16);
    EXPECT_EQ(bottom[2], 8);
    EXPECT_EQ(img.Row(2)[0], 0); // top-left is pure red: B = 0
    EXPECT_EQ(img.Row(2)[2], 248);
}

TEST(BmpDecoder, SixteenBitRowsAre555WithTheDibStride) {
    // 3 × 2 pixels: 6 bytes of pixels per row, padded to 8.
    const uint16_t red = 31 << 10, green = 31 << 5, blue = 31, white = 0x7FFF;
    std::string rows;
    for (uint16_t word : {red, green, blue, uint16_t{0}, white, uint16_t{0}, uint16_t{0}, uint16_t{0}}) {
        rows.push_back(static_cast<char>(word & 0xFF));
        rows.push_back(static_cast<char>(word >> 8));
    }
    const std::string file = MakeBmp(3, 2, 16, {}, rows, 0);
    XIMG img;
    ASSERT_EQ(DecodeBmpBytes(Bytes(file), file.size(), &img), 1);
    EXPECT_EQ(img.format, XIMG_555);
    EXPECT_EQ(img.Stride(), 8);
    EXPECT_EQ(img.Row(1) - img.Row(0), 8);
    const std::vector<uint8_t> rgba = XimgToRgba(img);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 1).r, 255); // bottom row is the stored first row
    EXPECT_EQ(PixelAt(rgba, 3, 1, 1).g, 255);
    EXPECT_EQ(PixelAt(rgba, 3, 2, 1).b, 255);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 0).b, 255); // white, top-left
    EXPECT_EQ(PixelAt(rgba, 3, 1, 0).r, 0);
}

TEST(BmpDecoder, ThirtyTwoBitRowsAreBgrx) {
    std::string rows;
    for (uint32_t px : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00102030u}) { // X R G B in memory order
        for (int i = 0; i < 4; ++i) {
            rows.push_back(static_cast<char>((px >> (8 * i)) & 0xFF));
        }
    }
    const std::string file = MakeBmp(2, 2, 32, {}, rows, 0);
    XIMG img;
    ASSERT_EQ(DecodeBmpBytes(Bytes(file), file.size(), &img), 1);
    EXPECT_EQ(img.format, XIMG_BGR);
    EXPECT_EQ(img.bpp, 32);
    EXPECT_EQ(img.Stride(), 8);
    const std::vector<uint8_t> rgba = XimgToRgba(img);
    EXPECT_EQ(PixelAt(rgba, 2, 0, 1).r, 255);
    EXPECT_EQ(PixelAt(rgba, 2, 1, 1).g, 255);
    EXPECT_EQ(PixelAt(rgba, 2, 0, 0).b, 255);
    EXPECT_EQ(PixelAt(rgba, 2, 1, 0).r, 0x10);
}

TEST(BmpDecoder, ColoursUsedSetsTheTableSizeAndWhereRowsStart) {
    // Three colours in the table, so the rows start 12 bytes after the info header, not 1024.
    const std::vector<uint32_t> palette = {0x000000FF, 0x0000FF00, 0x00FF0000}; // blue, green, red
    const std::string rows = std::string("\x00\x01\x02\x00", 4) + std::string("\x02\x02\x02\x00", 4);
    const std::string file = MakeBmp(3, 2, 8, palette, rows, 3);
    XIMG img;
    ASSERT_EQ(DecodeBmpBytes(Bytes(file), file.size(), &img), 1);
    EXPECT_EQ(img.format, XIMG_PAL);
    EXPECT_EQ(img.PaletteCount(), 3);
    ASSERT_NE(img.Palette(), nullptr);
    EXPECT_EQ(img.Palette()[0], 0xFF);
    const std::vector<uint8_t> rgba = XimgToRgba(img);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 1).b, 255);
    EXPECT_EQ(PixelAt(rgba, 3, 1, 1).g, 255);
    EXPECT_EQ(PixelAt(rgba, 3, 2, 1).r, 255);
    EXPECT_EQ(PixelAt(rgba, 3, 0, 0).r, 255);
}

// Patches a 32-bit field of a BMP file.
std::string WithField(std::string file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        file[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return file;
}

TEST(BmpDecoder, RefusesDamagedAndUnsupportedFiles) {
    const std::string good = ReadData("rgb24.bmp");
    const std::string pal8 = ReadData("pal8.bmp");
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string twoBit = good;
    twoBit[28] = 2;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {.what = "run-length compressed", .bytes = ReadData("rle8.bmp")},
        {.what = "124-byte info header", .bytes = ReadData("v5header32.bmp")},
        {.what = "bad magic", .bytes = badMagic},
        {.what = "file size beyond the data",
         .bytes = WithField(good, 2, static_cast<uint32_t>(good.size() + 1))},
        {.what = "rows beyond the file size", .bytes = WithField(WithField(good, 18, 500), 22, 3)},
        {.what = "negative height", .bytes = WithField(good, 22, static_cast<uint32_t>(-3))},
        {.what = "zero width", .bytes = WithField(good, 18, 0)},
        {.what = "huge width", .bytes = WithField(good, 18, 100000)},
        {.what = "huge height", .bytes = WithField(good, 22, 0x7FFFFFFF)},
        {.what = "two bits per pixel", .bytes = twoBit},
        {.what = "more colours than the depth allows", .bytes = WithField(pal8, 46, 300)},
        {.what = "empty", .bytes = std::string()},
    };
    for (const auto& c : cases) {
        XIMG img;
        EXPECT_EQ(DecodeBmpBytes(Bytes(c.bytes), c.bytes.size(), &img), 0) << c.what;
        EXPECT_FALSE(img.HasPixels()) << c.what;
    }
}

TEST(BmpDecoder, EveryTruncationFailsCleanly) {
    for (const char* name : {"pal1.bmp", "pal4.bmp", "pal8.bmp", "rgb24.bmp"}) {
        const std::string bytes = ReadData(name);
        for (size_t length = 0; length < bytes.size(); ++length) {
            // An exact-size copy, so that any read past `length` is an over-read the sanitizer sees.
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            XIMG img;
            EXPECT_EQ(DecodeBmpBytes(cut.data(), cut.size(), &img), 0) << name << " cut at " << length;
        }
    }
}

TEST(BmpDecoder, MissingFileFails) {
    XIMG img;
    EXPECT_EQ(DecodeBmpFile(DataPath("no-such.bmp"), &img), 0);
}

} // namespace
