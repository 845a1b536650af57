// The screen buffer: its size and scaling, the row table, paints and invalidation.
#include "uikit/draw/ScreenBuffer.h"
#include "base/Clock.h"
#include "uikit/draw/XDC.h"

#include <gtest/gtest.h>

namespace {

// Tests the process-wide screen functions, which share one buffer, one drawing context, one
// pending area and one quit flag. A test creates the buffer, then either paints between BeginPaint
// and EndPaint or invalidates areas and lets UpdateWindow run the paint handler. Since that state
// would carry over into the next test, TearDown clears the quit flag, runs UpdateWindow and
// destroys the buffer.
class ScreenBufferTest : public ::testing::Test {
  protected:
    void TearDown() override {
        UI_SetQuit(0);
        Screen_UpdateWindow();
        Screen_Destroy();
    }
};

} // namespace

TEST_F(ScreenBufferTest, RowTableAddressesRowsTopDown) {
    ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
    EXPECT_EQ(Screen_Width(), 900);
    EXPECT_EQ(Screen_Height(), 600);
    EXPECT_EQ(Screen_Stride(), 2700);
    uint8_t* const* rows = Screen_Rows();
    ASSERT_NE(rows, nullptr);
    for (int y : {0, 1, 299, 599}) {
        EXPECT_EQ(rows[y], Screen_Pixels() + y * Screen_Stride());
    }
    // Drawing at row y through the context lands in row y of the table.
    ASSERT_EQ(Screen_BeginPaint(), 1);
    Screen_GetDC()->FillRect({10, 5, 11, 6}, 0xFF123456);
    Screen_PresentAll(); // no window: nothing to present, nothing breaks
    Screen_EndPaint();
    // Pixel 10 starts at byte 10 × 3 = 30 and is stored as blue, green, red, so 0x123456 lies in
    // memory as 56 34 12. The row table was fetched before the paint and must still be valid after
    // it.
    EXPECT_EQ(rows[5][30], 0x56);
    EXPECT_EQ(rows[5][31], 0x34);
    EXPECT_EQ(rows[5][32], 0x12);
}

TEST_F(ScreenBufferTest, ScalingKeepsTheLogicalSizeOnlyWhenTheWidthsDiffer) {
    struct Case {
        int deviceW, deviceH, logicalW, logicalH;
        bool scale;
        int width, height;
        bool scaled;
    };
    // The same 1800 × 1200 device gives a 900 × 600 buffer with scaling allowed and a full-size
    // one without. When device and logical widths are equal, the buffer counts as unscaled even
    // though scaling was requested.
    const Case cases[] = {
        {.deviceW = 1800,
         .deviceH = 1200,
         .logicalW = 900,
         .logicalH = 600,
         .scale = true,
         .width = 900,
         .height = 600,
         .scaled = true},
        {.deviceW = 1800,
         .deviceH = 1200,
         .logicalW = 900,
         .logicalH = 600,
         .scale = false,
         .width = 1800,
         .height = 1200,
         .scaled = false},
        {.deviceW = 900,
         .deviceH = 600,
         .logicalW = 900,
         .logicalH = 600,
         .scale = true,
         .width = 900,
         .height = 600,
         .scaled = false},
    };
    for (const Case& c : cases) {
        // Each pass creates the screen over the previous one, without a Destroy in between.
        ASSERT_EQ(Screen_Create(c.deviceW, c.deviceH, c.logicalW, c.logicalH, c.scale), 1);
        EXPECT_EQ(Screen_Width(), c.width);
        EXPECT_EQ(Screen_Height(), c.height);
        EXPECT_EQ(Screen_IsScaled(), c.scaled);
    }
    EXPECT_EQ(Screen_Create(0, 0, 0, 0, false), 0);
}

TEST_F(ScreenBufferTest, BeginPaintResetsTheContextForEachPaint) {
    ASSERT_EQ(Screen_Create(100, 80, 100, 80, false), 1);
    // The preset stores 16 + 3 = 19, the height expected after the reset below.
    SetPresetFontHeight(2, 16);
    Screen_BeginPaint();
    XDC* dc = Screen_GetDC();
    dc->SetFontHeight(40);
    dc->SetClip({0, 0, 10, 10});
    Screen_BeginPaint(); // nested: the outer paint's state stays
    EXPECT_EQ(dc->FontHeight(), 40.0);
    Screen_EndPaint();
    // Begin and End calls must balance. Only after this outer End does the next BeginPaint count
    // as a new paint and restore font and clip.
    Screen_EndPaint();
    Screen_BeginPaint();
    EXPECT_EQ(dc->FontHeight(), 19.0); // preset 2
    EXPECT_EQ(dc->Clip().right, 100);
    Screen_EndPaint();
}

TEST_F(ScreenBufferTest, InvalidationGathersAreasAndStopsOnQuit) {
    ASSERT_EQ(Screen_Create(100, 80, 100, 80, false), 1);
    // Static, so that the lambda can use it without a capture. It is set to zero separately
    // because a static keeps its value if the test is repeated in one process.
    static int paints = 0;
    paints = 0;
    Screen_SetPaintHandler([] { ++paints; });
    const XRECT a{5, 5, 10, 10}, b{20, 30, 25, 40};
    // The two areas merge into one bounding box, {5, 5, 25, 40}, which is painted by a single
    // handler call.
    Screen_Invalidate(&a);
    Screen_Invalidate(&b);
    EXPECT_TRUE(Screen_PaintPending());
    EXPECT_EQ(Screen_InvalidArea().left, 5);
    EXPECT_EQ(Screen_InvalidArea().bottom, 40);
    Screen_UpdateWindow();
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(Screen_PaintPending());
    Screen_UpdateWindow(); // nothing pending: no second paint
    EXPECT_EQ(paints, 1);
    // While the quit flag is set, an invalidation is dropped and not kept for later.
    UI_SetQuit(1);
    Screen_Invalidate(nullptr);
    EXPECT_FALSE(Screen_PaintPending());
    Screen_SetPaintHandler(nullptr);
}
