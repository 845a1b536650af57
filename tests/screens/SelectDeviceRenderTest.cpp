// The drive selection dialog drawn over a screen, kept as /tmp/mirevo-selectdevice.png for a look.
// Uses the built skin pack and font when the build has laid them out.
#include <gtest/gtest.h>

#include "SelectDeviceFixture.h"
#include "images/PngWriter.h"
#include "media/ChosenDrives.h"
#include "screens/CSelectDevice.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/ScreenPixels.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace {

TEST_F(SelectDeviceTest, DrawnOverTheScreen) {
    const testsupport::BuiltSkin skin; // before the dialog, which gives its images back first
    Screen_GetDC()->FillRect(XRECT{0, 0, 900, 600}, 0xFF1B2633);
    media::Drives().allDrives.store(1);
    {
        CSelectDevice dialog;
        dialog.InitDialog();
        dialog.FillList(false);
        UI_Show(&dialog, nullptr);
        UI_Activate(&dialog, nullptr);
        UI_Paint();
        ASSERT_TRUE(WritePngFile("/tmp/mirevo-selectdevice.png", Screen_Pixels(), Screen_Width(),
                                 Screen_Height(), Screen_Stride(), PngPixels::kBgr));
        using testsupport::Pixel;
        EXPECT_EQ(Pixel(10, 10), 0x1B2633u); // outside the dialog nothing changed
        if (skin.font) {
            int bright = 0; // the caption's white text in the title band
            for (int y = dialog.Top() + 10; y < dialog.Top() + 44; ++y) {
                for (int x = dialog.Left() + 24; x < dialog.Left() + 300; ++x)
                    bright += (Pixel(x, y) & 0xFF) > 200 && ((Pixel(x, y) >> 16) & 0xFF) > 200;
            }
            EXPECT_GT(bright, 50);
        }
        UI_Hide(&dialog);
    }
}

} // namespace
