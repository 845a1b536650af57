// The PNG decoder against files written by ImageMagick: every colour type the expand transform
// handles, 16-bit samples and interlacing; damaged files fail cleanly.
#include "images/PngDecoder.h"
#include "ResTestSupport.h"
#include "images/XimgConvert.h"

#include <gtest/gtest.h>

namespace {

struct PngCase {
    const char* file;
    int format;
    int bpp;
    bool grey;     // the reference's grey value instead of its colour
    int alphaKind; // 0 opaque, 1 alpha (x + 1) × 51, 2 black transparent
};

class ToolMadePng : public testing::TestWithParam<PngCase> {};

TEST_P(ToolMadePng, DecodesTopDownRgbOrRgba) {
    const PngCase& c = GetParam();
    XIMG img;
    ASSERT_EQ(DecodePngFile(DataPath(c.file), &img), 1);
    EXPECT_EQ(img.format, c.format);
    EXPECT_EQ(img.bpp, c.bpp);
    // Both reserved words stay 0 for these top-down rows; the BMP tests expect 1 in reserved[1],
    // where the bottom row is stored first.
    EXPECT_EQ(img.reserved[0], 0);
    EXPECT_EQ(img.reserved[1], 0);
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    // Rows are padded to a multiple of 4 bytes: 5 × 4 is 20 as it stands, while 5 × 3 = 15 becomes
    // 16.
    EXPECT_EQ(img.Stride(), c.bpp == 32 ? 20 : 16);
    EXPECT_EQ(img.Row(1) - img.Row(0), img.Stride());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = img.Row(y) + x * (c.bpp / 8);
            // The reference holds five pixels per row, so (2, 1) is index 7, which is {248, 0,
            // 248}.
            const Rgb& want = kReference5x3[y * 5 + x];
            // Grey files are checked here only for equal channels;
            // GreyValuesSpreadToAllThreeChannels pins two of the actual values.
            if (c.grey) {
                EXPECT_EQ(p[0], p[1]);
                EXPECT_EQ(p[1], p[2]);
            } else {
                EXPECT_EQ(p[0], want.r) << c.file << " " << x << "," << y;
                EXPECT_EQ(p[1], want.g);
                EXPECT_EQ(p[2], want.b);
            }
            if (c.alphaKind == 1) {
                // The columns give 51, 102, 153, 204 and 255, so the alpha ends fully opaque at x
                // = 4.
                EXPECT_EQ(p[3], (x + 1) * 51);
            } else if (c.alphaKind == 2) {
                // The channel sum is 0 only for black. In the reference that is index 4, pixel (4,
                // 0), so one pixel is transparent and the other fourteen are opaque.
                EXPECT_EQ(p[3], want.r + want.g + want.b == 0 ? 0 : 255);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, ToolMadePng,
    testing::Values(
        PngCase{.file = "rgb.png", .format = XIMG_RGB, .bpp = 24, .grey = false, .alphaKind = 0},
        PngCase{.file = "rgba.png", .format = XIMG_RGBA, .bpp = 32, .grey = false, .alphaKind = 1},
        PngCase{.file = "ref5x3.png",
                .format = XIMG_RGB,
                .bpp = 24,
                .grey = false,
                .alphaKind = 0}, // 4-bit palette
        PngCase{.file = "pal_trns.png", .format = XIMG_RGBA, .bpp = 32, .grey = false, .alphaKind = 2},
        PngCase{.file = "rgb16.png", .format = XIMG_RGB, .bpp = 24, .grey = false, .alphaKind = 0},
        PngCase{.file = "grey.png", .format = XIMG_RGB, .bpp = 24, .grey = true, .alphaKind = 0},
        PngCase{.file = "grey_alpha.png", .format = XIMG_RGBA, .bpp = 32, .grey = true, .alphaKind = 1}));

TEST(PngDecoder, GreyValuesSpreadToAllThreeChannels) {
    XIMG img;
    ASSERT_EQ(DecodePngFile(DataPath("grey.png"), &img), 1);
    EXPECT_EQ(img.Row(0)[0], 52); // values as ImageMagick reports them
    // At three bytes per pixel, byte 3 is the first channel of the second pixel.
    EXPECT_EQ(img.Row(0)[3], 177);
    XIMG oneBit;
    ASSERT_EQ(DecodePngFile(DataPath("ref1.png"), &oneBit), 1); // 1-bit grey widened to 8 bits
    EXPECT_EQ(oneBit.Row(0)[0], 255);
    // Byte 12 begins the fifth pixel, x = 4. One-bit samples must widen to 0 and 255, not stay 0
    // and 1.
    EXPECT_EQ(oneBit.Row(0)[12], 0);
}

TEST(PngDecoder, InterlacedEqualsPlain) {
    XIMG interlaced, plain;
    ASSERT_EQ(DecodePngFile(DataPath("interlaced.png"), &interlaced), 1);
    ASSERT_EQ(DecodePngFile(DataPath("ref30.png"), &plain), 1);
    // Interlacing changes only the order in which pixels are stored, so the finished pictures must
    // agree in every pixel.
    EXPECT_EQ(XimgToRgba(interlaced), XimgToRgba(plain));
}

TEST(PngDecoder, RefusesWhatIsNotAPng) {
    const std::string png = ReadData("rgb.png");
    // The damaged copies below rely on the fixed start of a PNG: 8 signature bytes, then the
    // header chunk with its length at 8, type at 12, width at 16 and CRC at 29. The next chunk
    // starts at 33, where the oversized one is inserted. Its length 0x3C000007 is 1006632967
    // bytes. The string is built with an explicit count of 8 because the literal contains zero
    // bytes.
    std::string badSignature = png;
    badSignature[1] = 'Q';
    std::string badCrc = png;
    // XOR with a nonzero value changes the byte whatever it held, so the stored CRC is sure to
    // differ.
    badCrc[29] ^= 0x55; // inside the header chunk's CRC
    std::string hugeWidth = png;
    hugeWidth[16] = 0x7F; // width 0x7F000005
    // A text chunk after the header that claims a gigabyte the file does not hold.
    const std::string hugeChunk = png.substr(0, 33) + std::string("\x3C\x00\x00\x07tEXt", 8) + png.substr(33);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {.what = "empty", .bytes = ""},
        {.what = "chunk longer than the data", .bytes = hugeChunk},
        {.what = "signature only", .bytes = png.substr(0, 8)},
        {.what = "bad signature", .bytes = badSignature},
        {.what = "bad header CRC", .bytes = badCrc},
        {.what = "width beyond the limit", .bytes = hugeWidth},
        {.what = "a BMP", .bytes = ReadData("rgb24.bmp")},
    };
    // Each case gets a fresh image, so pixels left by one case cannot affect the next.
    for (const auto& c : cases) {
        XIMG img;
        EXPECT_EQ(DecodePngMemory(Bytes(c.bytes), c.bytes.size(), &img), 0) << c.what;
        EXPECT_FALSE(img.HasPixels()) << c.what;
    }
}

TEST(PngDecoder, TruncationFailsOrGivesTheWholePicture) {
    // Cut after the image data is complete, only the trailer is missing: the picture is whole.
    for (const char* name : {"rgb.png", "rgba.png", "pal_trns.png", "interlaced.png"}) {
        const std::string bytes = ReadData(name);
        XIMG whole;
        // The full file is decoded first to serve as the yardstick for its own truncations.
        ASSERT_EQ(DecodePngMemory(Bytes(bytes), bytes.size(), &whole), 1);
        const std::vector<uint8_t> expected = XimgToRgba(whole);
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            XIMG img;
            // Two outcomes are accepted: success with every pixel equal to the full picture, or
            // failure with no pixels kept. A picture whose lower rows were never filled matches
            // neither, so returning 1 for it fails the test.
            if (DecodePngMemory(cut.data(), cut.size(), &img) == 1) {
                EXPECT_EQ(XimgToRgba(img), expected) << name << " cut at " << length;
            } else {
                EXPECT_FALSE(img.HasPixels());
            }
        }
    }
}

TEST(PngDecoder, MissingFileFails) {
    XIMG img;
    EXPECT_EQ(DecodePngFile(DataPath("no-such.png"), &img), 0);
}

} // namespace
