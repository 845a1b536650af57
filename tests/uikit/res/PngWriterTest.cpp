// The PNG writer: every input byte order comes back from the decoder as the same picture.
#include "images/PngWriter.h"
#include "ResTestSupport.h"
#include "images/PngDecoder.h"
#include "images/XimgConvert.h"

#include <gtest/gtest.h>

namespace {

TEST(PngWriter, EveryByteOrderRoundTrips) {
    TempFolder folder;
    // Three pixels take 9 or 12 of the 16 bytes, leaving 7 or 4 bytes of padding in each row.
    constexpr int kWidth = 3, kHeight = 2, kStride = 16; // padded rows must be skipped
    const struct {
        PngPixels order;
        int channels;
        // True when blue comes first in memory. The `format` below is what the decoder returns,
        // not the input order: PNG stores red first, so kBgr input comes back as XIMG_RGB.
        bool swapped;
        int format;
    } cases[] = {{.order = PngPixels::kRgb, .channels = 3, .swapped = false, .format = XIMG_RGB},
                 {.order = PngPixels::kRgba, .channels = 4, .swapped = false, .format = XIMG_RGBA},
                 {.order = PngPixels::kBgr, .channels = 3, .swapped = true, .format = XIMG_RGB},
                 {.order = PngPixels::kBgra, .channels = 4, .swapped = true, .format = XIMG_RGBA}};
    for (const auto& c : cases) {
        // No pixel value used below equals 0xEE (238), so padding that slips into the picture
        // shows up as a mismatch.
        std::vector<uint8_t> pixels(kStride * kHeight, 0xEE);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = pixels.data() + y * kStride + x * c.channels;
                // Red varies with x, green with y, and blue is constant, so swapped channels or
                // mixed-up rows and columns give wrong values.
                const uint8_t r = static_cast<uint8_t>(10 + x), g = static_cast<uint8_t>(100 + y), b = 200;
                p[0] = c.swapped ? b : r;
                p[1] = g;
                p[2] = c.swapped ? r : b;
                if (c.channels == 4) {
                    // Alpha is 0, 100 and 200 across the row. The pixel with alpha 0 must still
                    // return its colour, so the writer may not drop or premultiply it.
                    p[3] = static_cast<uint8_t>(x * 100);
                }
            }
        }
        const std::string path = folder / "out.png";
        ASSERT_TRUE(WritePngFile(path, pixels.data(), kWidth, kHeight, kStride, c.order));
        XIMG img;
        ASSERT_EQ(DecodePngFile(path, &img), 1);
        EXPECT_EQ(img.format, c.format);
        const std::vector<uint8_t> rgba = XimgToRgba(img);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba p = PixelAt(rgba, kWidth, x, y);
                EXPECT_EQ(p.r, 10 + x);
                EXPECT_EQ(p.g, 100 + y);
                EXPECT_EQ(p.b, 200);
                // Three-channel input has no alpha, and the conversion to RGBA fills in 255.
                EXPECT_EQ(p.a, c.channels == 4 ? x * 100 : 255);
            }
        }
    }
}

TEST(PngWriter, RefusesImpossibleInput) {
    std::string out;
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(EncodePng(nullptr, 1, 1, 4, PngPixels::kRgba, &out));
    EXPECT_FALSE(EncodePng(pixel, 0, 1, 4, PngPixels::kRgba, &out));
    // Two RGBA pixels need 8 bytes, but the stride is 4.
    EXPECT_FALSE(EncodePng(pixel, 2, 1, 4, PngPixels::kRgba, &out)); // stride shorter than a row
    EXPECT_FALSE(WriteXimgPng("/nonexistent-folder/x.png", XIMG()));
}

} // namespace
