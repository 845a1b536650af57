// Lines, fills, gradients and polygons: right pixels, right colours, nothing outside the target.
#include "DrawTestUtil.h"
#include "uikit/draw/NarrowText.h"
#include "uikit/draw/XDIB.h"
#include "uikit/draw/XTheme.h"

#include <gtest/gtest.h>

TEST(XdcLines, BresenhamLinesAreClippedToTheTarget) {
    GuardedCanvas canvas(20, 10);
    canvas.dc.Line(-50, -50, 60, 60, 0xFFFFFFFF); // the diagonal, far beyond both corners
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(9, 9), 0xFFFFFFu);
    EXPECT_EQ(canvas.At(10, 9), 0u);
    canvas.dc.HLine(-5, 100, 3, 0xFF102030);
    EXPECT_EQ(canvas.At(0, 3), 0x102030u);
    EXPECT_EQ(canvas.At(19, 3), 0x102030u);
    canvas.dc.HLine(0, 19, 10, 0xFF102030); // one row below the target: nothing
    canvas.dc.HLine(0, 19, -1, 0xFF102030);
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST(XdcFill, RectanglesExcludeRightAndBottomAndBlendByAlpha) {
    GuardedCanvas canvas(10, 10, 0x00);
    canvas.dc.FillRect({2, 3, 5, 7}, 0xFF112233);
    EXPECT_EQ(canvas.Ink(), (XRECT{2, 3, 5, 7}));
    EXPECT_EQ(canvas.At(4, 6), 0x112233u);
    canvas.dc.FillRect({-5, -5, 50, 50}, 0x80FF0000); // half red over everything, clipped
    EXPECT_EQ(canvas.At(0, 0), 0x7F0000u);            // 0 + (128 × 255 >> 8) = 127
    EXPECT_TRUE(canvas.GuardIntact());
    canvas.dc.FillBlack();
    EXPECT_EQ(canvas.Ink(), XRECT{});
}

TEST(XdcGradient, RampRunsFromStartToEndColourAlongTheLine) {
    GuardedCanvas canvas(256, 4);
    canvas.dc.GradientFill({0, 0}, {256, 0}, {0, 0, 256, 4}, 0xFF000000, 0xFFFF0000);
    EXPECT_LE(canvas.At(0, 1) >> 16, 2u);
    EXPECT_GE(canvas.At(255, 1) >> 16, 253u);
    EXPECT_NEAR(double(canvas.At(128, 1) >> 16), 128.0, 3.0);
    EXPECT_EQ(canvas.At(128, 1) & 0xFFFF, 0u);
    // Vertical: the colour changes down the rows and not along them.
    GuardedCanvas tall(4, 100);
    tall.dc.GradientFill({0, 0}, {0, 100}, {0, 0, 4, 100}, 0xFF0000FF, 0xFF00FF00);
    EXPECT_EQ(tall.At(0, 50), tall.At(3, 50));
    EXPECT_GT(tall.At(0, 90) & 0xFF00, tall.At(0, 10) & 0xFF00);
    // An alpha profile that starts at 128 leaves the first half untouched.
    GuardedCanvas ramp(256, 2, 0x00);
    ramp.dc.GradientFill({0, 0}, {256, 0}, {0, 0, 256, 2}, 0xFFFFFFFF, 0xFFFFFFFF, 128, 192);
    EXPECT_EQ(ramp.At(100, 0), 0u);
    EXPECT_EQ(ramp.At(250, 0), 0xFFFFFFu);
    EXPECT_TRUE(ramp.GuardIntact());
}

TEST(XdcPaths, PolygonFillsInsideAndPenIsKept) {
    GuardedCanvas canvas(40, 40);
    canvas.dc.SetPen(1, 0xFF00FF00);
    EXPECT_EQ(canvas.dc.Flags() & 1u, 0u);
    const XPOINT square[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    canvas.dc.DrawPolygon(square, 4);
    EXPECT_EQ(canvas.At(20, 20), 0x00FF00u);
    EXPECT_EQ(canvas.At(5, 5), 0u);
    const XPOINT far[] = {{-100, -100}, {100, 100}};
    canvas.dc.SetPen(3.0, 0xFFFF0000);
    canvas.dc.DrawPolyline(far, 2);
    canvas.dc.FillRoundRect({-10, -10, 60, 60}, 8, 0xFF0000FF);
    EXPECT_TRUE(canvas.GuardIntact());
    EXPECT_EQ(canvas.dc.PenWidth(), 3.0);
}

TEST(XdcBevel, LightOnTopLeftDarkOnBottomRight) {
    GuardedCanvas canvas(20, 20);
    canvas.dc.Bevel({2, 2, 10, 10}, 0xFFFFFFFF, 0xFF808080);
    EXPECT_EQ(canvas.At(2, 6), 0xFFFFFFu);  // left edge
    EXPECT_EQ(canvas.At(6, 2), 0xFFFFFFu);  // top edge
    EXPECT_EQ(canvas.At(10, 6), 0x808080u); // right edge
    EXPECT_EQ(canvas.At(6, 10), 0x808080u); // bottom edge
    EXPECT_EQ(canvas.At(6, 6), 0u);
}

TEST(XdcFont, PresetIndexesAndPixelHeights) {
    XDC dc;
    SetPresetFontHeight(3, 17);
    dc.SetFontHeight(3);
    EXPECT_EQ(dc.FontHeight(), 20.0); // the preset stores height + 3
    dc.SetFontHeight(20);
    EXPECT_EQ(dc.FontHeight(), 20.0);
    dc.SetFontHeight(5);
    EXPECT_EQ(dc.FontHeight(), 5.0);
}

TEST(XdibRows, RowTableIsTopDownAndRowsArePaddedToFourBytes) {
    XDIB dib;
    ASSERT_TRUE(dib.Create(901, 3));
    EXPECT_EQ(dib.Stride(), 2704); // 901 × 3 = 2703, padded to 2704
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(dib.Rows()[y], dib.Pixels() + y * dib.Stride());
    }
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_FALSE(dib.Create(10, -1));
}

TEST(NarrowTextDecode, Utf8BecomesUtf16WithByteOffsetsAndReplacementForBadBytes) {
    char16_t out[8];
    int offsets[9];
    const int n = DecodeNarrowText("a\xEA\xB0\x80\xF0\x9F\x98\x80\xFF", out, offsets, 8);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], u'\xAC00'); // 가
    EXPECT_EQ(out[2], 0xD83D);    // a surrogate pair
    EXPECT_EQ(out[3], 0xDE00);
    EXPECT_EQ(out[4], 0xFFFD);
    EXPECT_EQ(offsets[1], 1);
    EXPECT_EQ(offsets[4], 8);
    EXPECT_EQ(offsets[5], 9);
    // A truncated sequence at the end and the capacity limit.
    EXPECT_EQ(DecodeNarrowText("\xEA\xB0", out, nullptr, 8), 2); // each stray byte on its own
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(DecodeNarrowText("abcdefghijk", out, nullptr, 8), 8);
}

TEST(ThemeProgressBar, FillFollowsThePercentWithAMinimumAndAClamp) {
    struct Case {
        int percent;
        int minFillRight; // the fill reaches at least this column …
        int maxFillRight; // … and not beyond this one
    };
    // Bar 0..200, fill inside 1..199 (198 pixels).
    const Case cases[] = {
        {.percent = 0, .minFillRight = 0, .maxFillRight = 0}, // no fill at all
        {.percent = 1,
         .minFillRight = 1 + theme::kBarMinFill - 1,
         .maxFillRight = 1 + theme::kBarMinFill}, // 1 % of 198 is below the minimum
        {.percent = 50, .minFillRight = 98, .maxFillRight = 101},
        {.percent = 250, .minFillRight = 197, .maxFillRight = 199}, // clamped to 100
    };
    for (const Case& c : cases) {
        GuardedCanvas canvas(200, 10);
        DrawThemeProgressBar(canvas.dc, {0, 0, 200, 10}, c.percent);
        int right = 0; // the last column whose middle pixel is orange (red well above blue)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = canvas.At(x, 5);
            if ((p >> 16) > 0xC0 && (p & 0xFF) < 0x80) {
                right = x;
            }
        }
        EXPECT_GE(right, c.minFillRight) << c.percent;
        EXPECT_LE(right, c.maxFillRight) << c.percent;
        EXPECT_TRUE(canvas.GuardIntact());
    }
}
