// Renders a message box over a screen into the screen buffer and keeps the picture as
// /tmp/mirevo-messagebox.png for a look. Uses the built skin pack and font when the build has
// laid them out, the plain box and the system's Nanum font otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/AppPaths.h"
#include "images/PngWriter.h"
#include "tests/support/BuiltPack.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TestHost.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UILIST.h"

namespace {

// The start screen's frame when the pack is there, a dark panel otherwise.
class FrameScreen : public UI_VW {
  public:
    FrameScreen() : UI_VW(112) {
        const int numbers[] = {57, 54, 1, 11};
        for (int i = 0; i < 4; ++i) {
            m_images[i].SetPackImage(numbers[i]);
        }
    }
    void OnHide() override {}
    void OnPaint(XDC& dc) override {
        dc.FillRect(XRECT{0, 0, 900, 600}, 0xFF1B2633);
        const int ys[] = {0, 28, 162, 543};
        for (int i = 0; i < 4; ++i) {
            m_images[i].Draw(dc, 0, ys[i]);
        }
    }

  private:
    XBMP m_images[4];
};

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1); }
    void TearDown() override {
        UI_CloseAll();
        Screen_Destroy();
    }

    const testsupport::BuiltPack m_skin; // given back after TearDown closed the views
    TestHost host;
};

using testsupport::Pixel;

int BrightPixels(const XRECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            uint32_t c = Pixel(x, y);
            count += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
        }
    }
    return count;
}

int Luma(uint32_t c) {
    return (((c >> 16) & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + (c & 0xFF) * 114) / 1000;
}

// Pixels that stand out from the band's own background (its left-most pixel): the text.
int ContrastPixels(const XRECT& r) {
    int background = Luma(Pixel(r.left, r.top));
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            count += std::abs(Luma(Pixel(x, y)) - background) > 100;
        }
    }
    return count;
}

TEST_F(RenderTest, MessageBoxOverTheScreen) {
    auto* screen = UI_Create<FrameScreen>();
    UI_SetRoot(screen);
    UI_Show(screen, nullptr);
    UI_Activate(screen, nullptr);
    UI_Paint();
    uint32_t outside = Pixel(20, 300);

    CMessageBoxDlg box;
    box.SetStyle(CMessageBoxDlg::kStyleYesNo);
    box.SetText("미레보를 종료하시겠습니까?\n\n업데이트가 진행 중이면 중단됩니다.");
    box.InitDialog();
    UI_Show(&box, screen);
    UI_Activate(&box, screen);
    UI_Paint();
    ASSERT_TRUE(WritePngFile("/tmp/mirevo-messagebox.png", Screen_Pixels(), Screen_Width(), Screen_Height(),
                             Screen_Stride(), PngPixels::kBgr));

    EXPECT_EQ(Pixel(20, 300), outside); // the screen stays drawn around the box
    XBMP background;
    background.SetPackImage(CMessageBoxDlg::kBackgroundImage);
    if (m_skin.packed && background.Load() == 1) {
        EXPECT_EQ(box.Width(), background.Width());
        EXPECT_EQ(box.Height(), background.Height());
    } else {
        EXPECT_EQ(box.Width(), CMessageBoxDlg::kPlainW);
    }
    if (m_skin.font) {
        XRECT title{box.Left() + 30, box.Top() + 6, box.Left() + box.Width() - 10, box.Top() + 48};
        XRECT firstLine{box.Left() + 10, box.Top() + 88, box.Left() + box.Width() - 10, box.Top() + 116};
        EXPECT_GT(BrightPixels(title), 20);
        EXPECT_GT(ContrastPixels(firstLine), 20);
    }
    UI_Hide(&box);
}

// A line wider than the box is broken between words over the bands below, never cut at both
// ends. Kept as /tmp/mirevo-messagebox-long.png.
TEST_F(RenderTest, ALineTooWideForTheBoxWrapsBetweenWords) {
    auto* screen = UI_Create<FrameScreen>();
    UI_SetRoot(screen);
    UI_Show(screen, nullptr);
    UI_Activate(screen, nullptr);
    CMessageBoxDlg box;
    box.SetTitle("이동식 저장매체 업데이트");
    box.SetText("이동식 저장매체의 지도는 이미 최신 데이터로 업데이트 되었습니다.");
    box.InitDialog();
    UI_Show(&box, screen);
    UI_Activate(&box, screen);
    UI_Paint();
    ASSERT_TRUE(WritePngFile("/tmp/mirevo-messagebox-long.png", Screen_Pixels(), Screen_Width(),
                             Screen_Height(), Screen_Stride(), PngPixels::kBgr));
    UI_Hide(&box);
    if (!m_skin.font)
        GTEST_SKIP() << "no font";
    const int left = box.Left(), right = box.Left() + box.Width(), top = box.Top();
    // Both bands carry text; the margins at either side of them stay clear.
    EXPECT_GT(ContrastPixels(XRECT{left + 24, top + 88, right - 24, top + 116}), 20);
    EXPECT_GT(ContrastPixels(XRECT{left + 24, top + 116, right - 24, top + 144}), 20);
    EXPECT_EQ(ContrastPixels(XRECT{left + 4, top + 90, left + 20, top + 142}), 0);
    EXPECT_EQ(ContrastPixels(XRECT{right - 20, top + 90, right - 4, top + 142}), 0);
}

// A list shorter than the skin's list picture: the picture is fitted to it, so that its row lines
// fall on the rows' edges and a highlighted row sits between two of them.
TEST_F(RenderTest, ListRowLinesFallOnTheRowsWhateverTheListHeight) {
    if (!m_skin.packed)
        GTEST_SKIP() << "skin pack not built";
    XDC& dc = *Screen_GetDC();
    Screen_BeginPaint();
    dc.FillRect(XRECT{0, 0, 900, 600}, 0xFF1B2633);
    UILIST list;
    list.Layout(5, 232, 185, 371, 25, 0, XDT_VCENTER);
    list.AddItem("E: [NAVI]  14.83 GB");
    list.AddItem("F: [CARD]  7.45 GB");
    list.SetCurrent(0);
    list.DrawAll(dc);
    Screen_EndPaint();
    ASSERT_TRUE(WritePngFile("/tmp/mirevo-list-rows.png", Screen_Pixels(), Screen_Width(), Screen_Height(),
                             Screen_Stride(), PngPixels::kBgr));
    // A row line (the picture's light grey, not the white of the rows nor the highlight's mint)
    // within a pixel of y, right of the row texts.
    auto lineNear = [](int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            const uint32_t c = Pixel(580, y + dy);
            if (((c >> 16) & 0xFF) > 0xE0 && ((c >> 16) & 0xFF) < 0xF8 && (c & 0xFF) > 0xE8)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(lineNear(185 + 3 * 25));
    EXPECT_TRUE(lineNear(185 + 4 * 25));
    EXPECT_FALSE(lineNear(185 + 167 / 5)); // where the picture's own spacing would put the first
}

// The vehicle selection screen's two lists and a few buttons, for a look at rows, the current
// row and the scroll parts.
TEST_F(RenderTest, ListsAndButtons) {
    XDC& dc = *Screen_GetDC();
    Screen_BeginPaint();
    dc.FillRect(XRECT{0, 0, 900, 600}, 0xFF1B2633);
    UILIST models, submodels;
    for (UILIST* list : {&models, &submodels}) {
        list->SetScrollBarWidth(18);
    }
    models.Layout(5, 371, 219, 234, 33, 0, 5);
    submodels.Layout(5, 607, 219, 234, 33, 0, 5);
    for (int i = 0; i < 12; ++i) {
        models.AddItem("모델 " + std::to_string(i + 1) + " (JQ" + std::to_string(i) + ")");
    }
    submodels.AddItem("2023 프리미엄");
    submodels.AddItem("2024 스탠다드");
    models.ScrollBy(3);
    models.SetCurrent(4);
    submodels.SetCurrent(1);
    models.DrawAll(dc);
    submodels.DrawAll(dc);
    UICC buttons;
    buttons.AddAt(1005, 0, UI_VISIBLE | UI_ENABLED, 59, 424, 114, 52);
    buttons.AddAt(1000, 0, UI_VISIBLE | UI_ENABLED | UI_CHECKED, 173, 424, 212, 52);
    buttons.AddAt(1002, 0, UI_VISIBLE, 400, 500, 100, 40);
    const char* labels[] = {"이전", "다음", "닫기"};
    for (int i = 0; i < 3; ++i) {
        buttons.SetLabel(i, labels[i]);
        buttons.SetFontHeight(i, 18);
        buttons.SetTextColour(i, -1, 0xFFFFFFFF);
        buttons.SetBackColour(i, 0, 0xFF3C5F80);
        buttons.SetBackColour(i, 1, 0xFF4C7FA8);
        buttons.SetBackColour(i, 3, 0xFF505A66);
    }
    buttons.SetTextColour(2, 3, 0xFF9A9A9A);
    buttons.DrawAll(dc);
    Screen_EndPaint();
    ASSERT_TRUE(WritePngFile("/tmp/mirevo-lists.png", Screen_Pixels(), Screen_Width(), Screen_Height(),
                             Screen_Stride(), PngPixels::kBgr));
    EXPECT_EQ(models.TopIndex(), 3);
    XRECT thumb = models.ThumbRect();
    EXPECT_NE(Pixel((thumb.left + thumb.right) / 2, thumb.top + 2), 0x1B2633u); // the thumb is drawn
    if (m_skin.font) {
        EXPECT_GT(BrightPixels(models.Item(0)->Rect()), 10);
    }
}

} // namespace
