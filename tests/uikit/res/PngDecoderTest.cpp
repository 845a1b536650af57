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
    EXPECT_EQ(img.reserved[0], 0);
    EXPECT_EQ(img.reserved[1], 0);
    ASSERT_EQ(img.width, 5);
    ASSERT_EQ(img.height, 3);
    EXPECT_EQ(img.Stride(), c.bpp == 32 ? 20 : 16);
    EXPECT_EQ(img.Row(1) - img.Row(0), img.Stride());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = img.Row(y) + x * (c.bpp / 8);
            const Rgb& want = kReference5x3[y * 5 + x];
            if (c.grey) {
                EXPECT_EQ(p[0], p[1]);
                EXPECT_EQ(p[1], p[2]);
            } else {
                EXPECT_EQ(p[0], want.r) << c.file << " " << x << "," << y;
                EXPECT_EQ(p[1], want.g);
                EXPECT_EQ(p[2], want.b);
            }
            if (c.alphaKind == 1) {
                EXPECT_EQ(p[3], (x + 1) * 51);
            } else if (c.alphaKind == 2) {
                EXPECT_EQ(p[3], want.r + want.g + want.b == 0 ? 0 : 255);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, ToolMadePng,
                         testing::Values(PngCase{"rgb.png", XIMG_RGB, 24, false, 0},
                                         PngCase{"rgba.png", XIMG_RGBA, 32, false, 1},
                                         PngCase{"ref5x3.png", XIMG_RGB, 24, false, 0}, // 4-bit palette
                                         PngCase{"pal_trns.png", XIMG_RGBA, 32, false, 2},
                                         PngCase{"rgb16.png", XIMG_RGB, 24, false, 0},
                                         PngCase{"grey.png", XIMG_RGB, 24, true, 0},
                                         PngCase{"grey_alpha.png", XIMG_RGBA, 32, true, 1}));

TEST(PngDecoder, GreyValuesSpreadToAllThreeChannels) {
    XIMG img;
    ASSERT_EQ(DecodePngFile(DataPath("grey.png"), &img), 1);
    EXPECT_EQ(img.Row(0)[0], 52); // values as ImageMagick reports them
    EXPECT_EQ(img.Row(0)[3], 177);
    XIMG oneBit;
    ASSERT_EQ(DecodePngFile(DataPath("ref1.png"), &oneBit), 1); // 1-bit grey widened to 8 bits
    EXPECT_EQ(oneBit.Row(0)[0], 255);
    EXPECT_EQ(oneBit.Row(0)[12], 0);
}

TEST(PngDecoder, InterlacedEqualsPlain) {
    XIMG interlaced, plain;
    ASSERT_EQ(DecodePngFile(DataPath("interlaced.png"), &interlaced), 1);
    ASSERT_EQ(DecodePngFile(DataPath("ref30.png"), &plain), 1);
    EXPECT_EQ(XimgToRgba(interlaced), XimgToRgba(plain));
}

TEST(PngDecoder, RefusesWhatIsNotAPng) {
    const std::string png = ReadData("rgb.png");
    std::string badSignature = png;
    badSignature[1] = 'Q';
    std::string badCrc = png;
    badCrc[29] ^= 0x55; // inside the header chunk's CRC
    std::string hugeWidth = png;
    hugeWidth[16] = 0x7F; // width 0x7F000005
    // A text chunk after the header that claims a gigabyte the file does not hold.
    const std::string hugeChunk = png.substr(0, 33) + std::string("\x3C\x00\x00\x07tEXt", 8) + png.substr(33);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"chunk longer than the data", hugeChunk},
        {"signature only", png.substr(0, 8)},
        {"bad signature", badSignature},
        {"bad header CRC", badCrc},
        {"width beyond the limit", hugeWidth},
        {"a BMP", ReadData("rgb24.bmp")},
    };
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
        ASSERT_EQ(DecodePngMemory(Bytes(bytes), bytes.size(), &whole), 1);
        const std::vector<uint8_t> expected = XimgToRgba(whole);
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            XIMG img;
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
