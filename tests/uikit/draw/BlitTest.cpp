// Image blits: colour order, the alpha rule, the key colour, cells, clipping with shifted
// sources, the effects and the nine-cell frame.
#include "DrawTestUtil.h"
#include "uikit/draw/XBMP.h"

#include <gtest/gtest.h>

namespace {

// Every pixel says where it came from: R = x, G = y, B = 0x40.
Rgba Coord(int x, int y) {
    return {uint8_t(x), uint8_t(y), 0x40, 255};
}

uint32_t CoordRgb(int x, int y) {
    return (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x40;
}

} // namespace

TEST(XbmpBlit, EveryOpaqueLayoutLandsInBgrOrderAtTheRightPlace) {
    for (int format : {XIMG_RGB, XIMG_BGR}) {
        GuardedCanvas canvas(40, 30);
        XBMP bmp;
        ASSERT_EQ(bmp.SetImage(MakeImage(format, 10, 6, Coord)), 1);
        EXPECT_EQ(bmp.Draw(canvas.dc, 5, 7), 1);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x) {
                ASSERT_EQ(canvas.At(5 + x, 7 + y), CoordRgb(x, y))
                    << "format " << format << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(canvas.Ink(), (XRECT{5, 7, 15, 13}));
    }
}

TEST(XbmpBlit, AlphaFollowsTheIntegerRuleExactly) {
    struct Case {
        uint8_t alpha, src, dst, expected;
    };
    // d + ((a × (s − d)) >> 8), with the arithmetic shift of a negative difference.
    const Case cases[] = {
        {.alpha = 0, .src = 200, .dst = 10, .expected = 10},    // alpha 0 leaves the destination
        {.alpha = 255, .src = 200, .dst = 10, .expected = 199}, // 10 + (255 × 190 >> 8) = 10 + 189
        {.alpha = 255, .src = 255, .dst = 0, .expected = 254},  // alpha 255 does not give exactly s
        {.alpha = 128, .src = 200, .dst = 100, .expected = 150},
        {.alpha = 128, .src = 0, .dst = 100, .expected = 50}, // 100 + ((128 × −100) >> 8) = 100 − 50
        {.alpha = 1, .src = 0, .dst = 100, .expected = 99},   // (−100 >> 8) = −1
        {.alpha = 77,
         .src = 10,
         .dst = 250,
         .expected = 177}, // 250 + ((77 × −240) >> 8) = 250 − 73 (floor of −72.19)
    };
    for (const Case& c : cases) {
        GuardedCanvas canvas(4, 4, c.dst);
        XBMP bmp;
        bmp.SetImage(MakeImage(XIMG_RGBA, 1, 1, [&](int, int) {
            return Rgba{c.src, c.src, c.src, c.alpha};
        }));
        bmp.Draw(canvas.dc, 1, 1);
        const uint32_t e = c.expected;
        EXPECT_EQ(canvas.At(1, 1), (e << 16) | (e << 8) | e)
            << "alpha " << int(c.alpha) << " src " << int(c.src) << " dst " << int(c.dst);
        EXPECT_EQ(canvas.At(0, 0), (uint32_t(c.dst) << 16) | (uint32_t(c.dst) << 8) | c.dst);
    }
}

TEST(XbmpBlit, KeyColourIsLeftOutOnlyInKeyModesAndOnlyForBmpLayouts) {
    const uint32_t key = 0xFF00FF; // magenta, red in bits 16-23
    auto picture = [](int x, int) {
        return x == 1 ? Rgba{0xFF, 0x00, 0xFF, 255} : Rgba{0x11, 0x22, 0x33, 255};
    };
    struct Case {
        int format, mode;
        bool keyed;
    };
    const Case cases[] = {
        {.format = XIMG_BGR, .mode = XBMP_KEY, .keyed = true},
        {.format = XIMG_BGR, .mode = XBMP_COPY, .keyed = false},
        {.format = XIMG_RGB, .mode = XBMP_KEY, .keyed = false},
        {.format = XIMG_BGR, .mode = XBMP_HALF, .keyed = true},
        {.format = XIMG_BGR, .mode = XBMP_GREY, .keyed = true},
    };
    for (const Case& c : cases) {
        GuardedCanvas canvas(4, 1, 0x77);
        XBMP bmp;
        bmp.SetKeyColor(key);
        bmp.SetImage(MakeImage(c.format, 3, 1, picture));
        bmp.Draw(canvas.dc, 0, 0, 0, 0, c.mode);
        EXPECT_EQ(canvas.At(1, 0) == 0x777777, c.keyed) << "format " << c.format << " mode " << c.mode;
    }
}

TEST(XbmpBlit, HalfAndGreyModesMixAsDescribed) {
    GuardedCanvas canvas(2, 1, 0x00);
    canvas.Set(0, 0, 0x646464); // destination 100 in every component
    XBMP bmp;
    bmp.SetImage(MakeImage(XIMG_BGR, 1, 1, [](int, int) { return Rgba{200, 50, 10, 255}; }));
    bmp.Draw(canvas.dc, 0, 0, 0, 0, XBMP_HALF);
    // Half source plus half destination, byte by byte: R 100+50, G 25+50, B 5+50.
    EXPECT_EQ(canvas.At(0, 0), 0x964B37u);
    bmp.Draw(canvas.dc, 1, 0, 0, 0, XBMP_GREY);
    // Grey from the second and third stored bytes (G and R): (50 + 200) / 2 = 125.
    EXPECT_EQ(canvas.At(1, 0), 0x7D7D7Du);
}

TEST(XbmpBlit, CellsPickColumnsAndRowsUnlessTheCellIsTheWholeImage) {
    // A 4 × 2 sheet of 5 × 3 cells; cell (c, r) is filled with value 10 × c + r + 1.
    const XIMG sheet = MakeImage(XIMG_RGB, 20, 6, [](int x, int y) {
        const uint8_t v = uint8_t(10 * (x / 5) + (y / 3) + 1);
        return Rgba{v, v, v, 255};
    });
    GuardedCanvas canvas(10, 10);
    XBMP cells;
    cells.SetPackImage(0, 5, 3); // the cell size is kept when an image is set later
    cells.SetImage(sheet);
    cells.Draw(canvas.dc, 0, 0, 2, 1);
    EXPECT_EQ(canvas.At(0, 0), 0x161616u); // 10 × 2 + 1 + 1 = 22
    EXPECT_EQ(canvas.Ink(), (XRECT{0, 0, 5, 3}));

    GuardedCanvas whole(30, 10);
    XBMP single;
    single.SetImage(sheet); // cell = image: column and row are ignored
    single.Draw(whole.dc, 0, 0, 3, 1);
    EXPECT_EQ(whole.At(0, 0), 0x010101u);
    EXPECT_EQ(whole.Ink(), (XRECT{0, 0, 20, 6}));
}

TEST(XbmpBlit, DestinationsOutsideTheTargetAreClippedWithTheSourceShifted) {
    const XIMG img = MakeImage(XIMG_RGB, 10, 10, Coord);
    struct Case {
        int x, y;
        int result;
        XRECT ink;
        uint32_t firstPixel; // at ink's top-left
    };
    const Case cases[] = {
        {.x = -3,
         .y = -4,
         .result = 1,
         .ink = {0, 0, 7, 6},
         .firstPixel = CoordRgb(3, 4)}, // starts above-left: source shifted by (3, 4)
        {.x = 15,
         .y = 14,
         .result = 1,
         .ink = {15, 14, 20, 16},
         .firstPixel = CoordRgb(0, 0)},                              // hangs over the right and bottom edges
        {.x = 20, .y = 0, .result = 0, .ink = {}, .firstPixel = 0},  // starts at the right edge: nothing
        {.x = 0, .y = 16, .result = 0, .ink = {}, .firstPixel = 0},  // starts at the bottom edge: nothing
        {.x = -10, .y = 0, .result = 0, .ink = {}, .firstPixel = 0}, // entirely left of the target
    };
    for (const Case& c : cases) {
        GuardedCanvas canvas(20, 16);
        XBMP bmp;
        bmp.SetImage(img);
        EXPECT_EQ(bmp.Draw(canvas.dc, c.x, c.y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(canvas.Ink(), c.ink) << c.x << "," << c.y;
        if (!c.ink.IsEmpty()) {
            EXPECT_EQ(canvas.At(c.ink.left, c.ink.top), c.firstPixel);
        }
        EXPECT_TRUE(canvas.GuardIntact());
    }
}

TEST(XbmpBlit, SourceOffsetsAndClipBoxAreHonoured) {
    GuardedCanvas canvas(20, 20);
    XBMP bmp;
    bmp.SetImage(MakeImage(XIMG_RGB, 10, 10, Coord));
    // Source shifted by (4, 2) inside the cell grid, destination 3 × 3.
    bmp.Draw(canvas.dc, 1, 1, 0, 0, XBMP_COPY, 3, 3, 4, 2);
    EXPECT_EQ(canvas.At(1, 1), CoordRgb(4, 2));
    EXPECT_EQ(canvas.Ink(), (XRECT{1, 1, 4, 4}));
    // A shift past the image's edge draws only what exists.
    canvas.Clear();
    bmp.Draw(canvas.dc, 0, 0, 0, 0, XBMP_COPY, 0, 0, 8, 9);
    EXPECT_EQ(canvas.Ink(), (XRECT{0, 0, 2, 1}));
    // The clip box limits the blit like the target's edges do.
    canvas.Clear();
    canvas.dc.SetClip({5, 5, 8, 7});
    bmp.Draw(canvas.dc, 0, 0);
    EXPECT_EQ(canvas.Ink(), (XRECT{5, 5, 8, 7}));
    EXPECT_EQ(canvas.At(5, 5), CoordRgb(5, 5));
}

TEST(XbmpBlit, UnloadableImageDrawsNothingAndSetCallsWaitForUnload) {
    GuardedCanvas canvas(8, 8);
    XBMP missing;
    missing.SetFile("/nonexistent/picture.png");
    EXPECT_EQ(missing.Draw(canvas.dc, 0, 0), 1); // nothing to draw
    EXPECT_EQ(canvas.Ink(), XRECT{});

    XBMP loaded;
    loaded.SetImage(MakeImage(XIMG_RGB, 2, 2, Coord));
    loaded.SetPackImage(57, 1, 1); // ignored while loaded
    EXPECT_EQ(loaded.Number(), 0);
    EXPECT_EQ(loaded.CellWidth(), 2);
    loaded.Unload();
    loaded.SetPackImage(57, 1, 1);
    EXPECT_EQ(loaded.Number(), 57);
}

TEST(XbmpFrame, NineCellsKeepCornersAndStretchTheMiddles) {
    // A 9 × 9 picture of 3 × 3 cells; cell (c, r) has colour 0x10 × (3r + c + 1).
    XBMP frame;
    frame.SetPackImage(0, 3, 3);
    frame.SetImage(MakeImage(XIMG_RGB, 9, 9, [](int x, int y) {
        const uint8_t v = uint8_t(0x10 * (3 * (y / 3) + (x / 3) + 1));
        return Rgba{v, v, v, 255};
    }));
    GuardedCanvas canvas(30, 20, 0x00);
    EXPECT_EQ(frame.DrawFrame(canvas.dc, {2, 1, 22, 15}), 1);
    auto cell = [](int c, int r) {
        const uint32_t v = 0x10u * (3 * r + c + 1);
        return (v << 16) | (v << 8) | v;
    };
    EXPECT_EQ(canvas.Ink(), (XRECT{2, 1, 22, 15}));
    EXPECT_EQ(canvas.At(2, 1), cell(0, 0)); // top-left corner
    EXPECT_EQ(canvas.At(4, 3), cell(0, 0));
    EXPECT_EQ(canvas.At(5, 1), cell(1, 0)); // top edge stretched
    EXPECT_EQ(canvas.At(18, 3), cell(1, 0));
    EXPECT_EQ(canvas.At(19, 1), cell(2, 0));  // top-right corner at cell size
    EXPECT_EQ(canvas.At(12, 8), cell(1, 1));  // centre
    EXPECT_EQ(canvas.At(2, 12), cell(0, 2));  // bottom-left corner
    EXPECT_EQ(canvas.At(21, 14), cell(2, 2)); // bottom-right corner
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST(XbmpFrame, ImageOfOneCellIsDrawnOnceAtTheTopLeft) {
    XBMP plain;
    plain.SetImage(MakeImage(XIMG_RGB, 4, 3, Coord));
    GuardedCanvas canvas(20, 20);
    plain.DrawFrame(canvas.dc, {5, 6, 19, 19});
    EXPECT_EQ(canvas.Ink(), (XRECT{5, 6, 9, 9}));
}
