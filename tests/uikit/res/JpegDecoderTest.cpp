// The JPEG decoder against files written by ImageMagick (baseline, progressive, greyscale, CMYK);
// damaged files fail cleanly.
#include "images/JpegDecoder.h"
#include "ResTestSupport.h"
#include "images/XimgConvert.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// quad.png: four 8 × 8 quadrants.
const Rgb kQuadrants[4] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {128, 128, 128}};
// The grey values ImageMagick gives those quadrants.
const int kGreyQuadrants[4] = {74, 154, 52, 128};
// JPEG is lossy, so channels are compared within this many levels: a wanted 200 accepts 194 to
// 206.
constexpr int kTolerance = 6;

// Gives the row-major index into the quadrant tables: 0 top left, 1 top right, 2 bottom left, 3
// bottom right. Pixel (8, 7) gives 0 + 1 = 1.
int Quadrant(int x, int y) {
    return (y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0);
}

class ToolMadeJpeg : public testing::TestWithParam<const char*> {};

TEST_P(ToolMadeJpeg, DecodesToRgbRowsTopDown) {
    const std::string bytes = ReadData(GetParam());
    XIMG img;
    ASSERT_EQ(DecodeJpegMemory(Bytes(bytes), bytes.size(), &img), 1);
    EXPECT_EQ(img.format, XIMG_RGB);
    EXPECT_EQ(img.bpp, 24);
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 16);
    // 16 pixels × 3 bytes is 48, already a multiple of 4, so there is no padding. The positive
    // step together with the quadrant check shows that row 0 is the top row.
    EXPECT_EQ(img.Row(1) - img.Row(0), 48);
    const bool grey = std::string(GetParam()) == "grey.jpg";
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = img.Row(y) + 3 * x;
            const int q = Quadrant(x, y);
            const Rgb want =
                grey ? Rgb{kGreyQuadrants[q], kGreyQuadrants[q], kGreyQuadrants[q]} : kQuadrants[q];
            EXPECT_LE(std::abs(p[0] - want.r), kTolerance) << GetParam() << " " << x << "," << y;
            EXPECT_LE(std::abs(p[1] - want.g), kTolerance);
            EXPECT_LE(std::abs(p[2] - want.b), kTolerance);
        }
    }
    // Both entry points get the same bytes, so their pixels must match with no tolerance.
    XIMG fromFile;
    ASSERT_EQ(DecodeJpegFile(DataPath(GetParam()), &fromFile), 1);
    EXPECT_EQ(XimgToRgba(fromFile), XimgToRgba(img));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ToolMadeJpeg, testing::Values("baseline.jpg", "progressive.jpg", "grey.jpg"));

TEST(JpegDecoder, RefusesCmykAndWhatIsNotAJpeg) {
    for (const char* name : {"cmyk.jpg", "rgb.png", "rgb24.bmp"}) {
        const std::string bytes = ReadData(name);
        XIMG img;
        EXPECT_EQ(DecodeJpegMemory(Bytes(bytes), bytes.size(), &img), 0) << name;
        EXPECT_EQ(DecodeJpegFile(DataPath(name), &img), 0) << name;
        EXPECT_FALSE(img.HasPixels());
    }
    XIMG img;
    EXPECT_EQ(DecodeJpegMemory(nullptr, 0, &img), 0);
    EXPECT_EQ(DecodeJpegFile(DataPath("no-such.jpg"), &img), 0);
}

TEST(JpegDecoder, EveryTruncationFailsCleanly) {
    TempFolder folder;
    for (const char* name : {"baseline.jpg", "progressive.jpg"}) {
        const std::string bytes = ReadData(name);
        // The length runs from 0 to one byte short of the file, so even a missing last byte has to
        // be refused. Each cut gets its own buffer, which lets a sanitizer notice reads beyond it.
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            XIMG img;
            EXPECT_EQ(DecodeJpegMemory(cut.data(), cut.size(), &img), 0) << name << " cut at " << length;
        }
        // The file source ends the same way.
        const std::string path = folder / "cut.jpg";
        WriteFile(path, bytes.substr(0, bytes.size() / 2));
        XIMG img;
        EXPECT_EQ(DecodeJpegFile(path, &img), 0) << name;
    }
}

TEST(JpegDecoder, DimensionsBeyondTheLimitAreRefusedBeforeDecoding) {
    std::string bytes = ReadData("baseline.jpg");
    // Patch the frame header's height and width (SOF0: FF C0, length, precision, height, width).
    const size_t sof = bytes.find("\xFF\xC0");
    // Without a match, `sof` would be npos and the writes below would land at wrapped offsets.
    // From the marker, the length is at +2, the precision at +4, the height at +5 and the width at
    // +7. Both dimensions are big-endian and become 0xFFF0, or 65520.
    ASSERT_NE(sof, std::string::npos);
    bytes[sof + 5] = static_cast<char>(0xFF);
    bytes[sof + 6] = static_cast<char>(0xF0);
    bytes[sof + 7] = static_cast<char>(0xFF);
    bytes[sof + 8] = static_cast<char>(0xF0);
    XIMG img;
    EXPECT_EQ(DecodeJpegMemory(Bytes(bytes), bytes.size(), &img), 0);
}

} // namespace
