// The message box: its size from the skin's background, the buttons the styles give at the
// positions of the layout rules, line handling, and a modal run answered through the input
// routing.
#include <gtest/gtest.h>

#include "images/PixelBlock.h"
#include "tests/support/TestHost.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace {

// A stand-in pack: image 44 of a chosen size, image 45 of two button cells.
struct FakePack {
    // The sizes and depth have to be set before the allocation, because Stride() works from them.
    // No pixel values are written here, since the tests look at sizes and positions.
    static XIMG Solid(int w, int h) {
        XIMG img;
        img.width = w;
        img.height = h;
        img.bpp = 24;
        img.format = XIMG_RGB;
        img.pixels = AllocateRowBlock(h, static_cast<size_t>(img.Stride()));
        return img;
    }
    // The loader is a pair of plain function pointers with no object behind them, so the images
    // are static. Two packs alive at once would overwrite each other's images.
    static inline XIMG background;
    static inline XIMG buttons;
    static const XIMG* Load(int number, UIRES_OWNER*, int) {
        if (number == CMessageBoxDlg::kBackgroundImage && background.width > 0) {
            return &background;
        }
        return number == CMessageBoxDlg::kButtonImage ? &buttons : nullptr;
    }
    static void Release(int, UIRES_OWNER*) {}

    FakePack(int w, int h) {
        background = Solid(w, h);
        buttons = Solid(4 * CMessageBoxDlg::kButtonW, CMessageBoxDlg::kButtonH);
        XBMP_SetLoader(&Load, &Release);
    }
    // The loader goes first, so that no lookup can reach the images while they are emptied. Later
    // tests also depend on it: without a loader the box falls back to its plain size.
    ~FakePack() {
        XBMP_SetLoader(nullptr, nullptr);
        background = XIMG();
        buttons = XIMG();
    }
};

struct ButtonAt {
    int id;
    std::string label;
    int x;
    bool operator==(const ButtonAt&) const = default;
};

// Collects id, label and x in the order the box holds its buttons, and on the way checks what all
// of them share. Rectangles are relative to the box, so with a height of 320 the buttons start at
// y = 240.
std::vector<ButtonAt> ButtonsOf(CMessageBoxDlg& box) {
    std::vector<ButtonAt> out;
    for (int i = 0; i < box.Buttons().Count(); ++i) {
        const UIBTN& b = *box.Buttons().Item(i);
        out.push_back({b.Id(), b.Label(), b.Rect().left});
        EXPECT_EQ(b.Rect().top, box.Height() - 80);
        EXPECT_EQ(b.Rect().Width(), 210);
        EXPECT_EQ(b.Rect().Height(), 50);
        EXPECT_EQ(b.ImageNumber(), 45);
        EXPECT_EQ(b.Align(), 0x25);
    }
    return out;
}

TEST(MessageBoxLayout, SizedToTheBackgroundWithButtonsWhereTheRulesPutThem) {
    for (int w : {560, 600, 731}) {
        FakePack pack(w, 320);
        // The subtraction order decides the rounding. At a width of 731, c is 731 - 260 = 471 and
        // the button starts at 261, where plain centring would give 260.
        const int c = w - (w - 210) / 2;
        // A pair spans 450: two buttons of 210 with 30 between them. At a width of 600, d is 525,
        // which puts the buttons at 315 and 75.
        const int d = w - (w - 450) / 2;
        CMessageBoxDlg ok;
        ok.InitDialog();
        EXPECT_EQ(ok.Width(), w);
        EXPECT_EQ(ok.Height(), 320);
        EXPECT_EQ(ok.Left(), (900 - w) / 2);
        EXPECT_EQ(ButtonsOf(ok), (std::vector<ButtonAt>{{.id = 1, .label = "확  인", .x = c - 210}}));

        CMessageBoxDlg yesNo;
        yesNo.SetStyle(CMessageBoxDlg::kStyleYesNo);
        yesNo.InitDialog();
        // The right-hand button comes first in the list, so No is item 0 and Yes is item 1.
        EXPECT_EQ(ButtonsOf(yesNo), (std::vector<ButtonAt>{{.id = 7, .label = "아니오", .x = d - 210},
                                                           {.id = 6, .label = "예", .x = d - 450}}));

        // OK and Cancel win over Yes and No, laid out as a pair inside the box.
        CMessageBoxDlg both;
        both.SetStyle(CMessageBoxDlg::kStyleOkCancel | CMessageBoxDlg::kStyleYesNo);
        both.InitDialog();
        EXPECT_EQ(ButtonsOf(both), (std::vector<ButtonAt>{{.id = 2, .label = "취  소", .x = d - 210},
                                                          {.id = 1, .label = "확  인", .x = d - 450}}));
        EXPECT_GE(both.Buttons().Item(1)->Rect().left, 0);
    }
}

TEST(MessageBoxLayout, WithoutTheSkinAPlainBoxOfTheSameLayout) {
    CMessageBoxDlg box;
    box.InitDialog();
    EXPECT_EQ(box.Width(), CMessageBoxDlg::kPlainW);
    EXPECT_EQ(box.Height(), CMessageBoxDlg::kPlainH);
    ASSERT_EQ(box.Buttons().Count(), 1);
    EXPECT_EQ(box.Buttons().Item(0)->Rect().left, (CMessageBoxDlg::kPlainW - 210) / 2);
}

TEST(MessageBoxText, LinesSplitAtLineFeedsAndCutAtCharacterBoundaries) {
    CMessageBoxDlg box;
    EXPECT_EQ(box.Title(), "미레보");
    box.SetText("서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.");
    EXPECT_EQ(box.Line(0), "서버 연결이 원활치 않습니다.");
    EXPECT_EQ(box.Line(1), "");
    EXPECT_EQ(box.Line(2), "잠시후 다시 시도해 주십시오.");
    box.SetText("1\n2\n3\n4\n5\n6\n7");
    EXPECT_EQ(box.Line(4), "5");
    std::string longKorean;
    for (int i = 0; i < 100; ++i) {
        longKorean += "가"; // three bytes each
    }
    box.SetLine(0, longKorean);
    // The limit is 255 bytes, which 85 characters of three bytes fill exactly. With one byte in
    // front the 85th would end at 256, so it is dropped whole instead of leaving a broken UTF-8
    // sequence.
    EXPECT_EQ(box.Line(0).size(), 255u);
    box.SetLine(0, "a" + longKorean);
    EXPECT_EQ(box.Line(0).size(), 253u); // 'a' + 84 whole characters
}

// Puts a shown and active root screen under the box, so the tests can check that it becomes
// current again once the modal run ends.
class ModalBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = UI_Create<Screen>(112);
        UI_SetRoot(screen);
        UI_Show(screen, nullptr);
        UI_Activate(screen, nullptr);
    }
    // Runs before the members are destroyed, so the views close while the image loader and the
    // host are still in place.
    void TearDown() override { UI_CloseAll(); }

    // Clicks the box's button with that id through the main window's input routing.
    void ClickLater(CMessageBoxDlg& box, int id) {
        // DoModal does not return until the box is answered, so the click is queued beforehand and
        // runs inside the loop. The button is looked up at that point, not when the step is
        // queued. The box is captured by reference and has to outlive the step.
        host.script.push_back([&box, id] {
            const UIBTN* b = box.Buttons().ItemById(id);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(UI_GetCurrent(), &box);
            // Button rectangles are relative to the box, while the input routing takes screen
            // positions.
            int x = box.Left() + b->Rect().left + 20;
            int y = box.Top() + b->Rect().top + 10;
            UI_MouseDown(x, y, 1);
            UI_MouseUp(x + 2, y, 0);
        });
    }

    class Screen : public UI_VW {
      public:
        using UI_VW::UI_VW;
        void OnHide() override {}
    };

    TestHost host;
    FakePack pack{600, 320};
    Screen* screen = nullptr;
};

TEST_F(ModalBoxTest, AnsweringYesEndsTheLoopAndTheScreenIsCurrentAgain) {
    CMessageBoxDlg box;
    box.SetStyle(CMessageBoxDlg::kStyleYesNo);
    box.SetText("미레보를 종료하시겠습니까?");
    ClickLater(box, CMessageBoxDlg::IDYES);
    EXPECT_EQ(box.DoModal(), CMessageBoxDlg::IDYES);
    EXPECT_EQ(UI_GetCurrent(), screen);
    EXPECT_FALSE(box.IsShown());
}

TEST_F(ModalBoxTest, PressingOffTheButtonsAnswersNothing) {
    CMessageBoxDlg box;
    box.SetStyle(CMessageBoxDlg::kStyleYesNo);
    host.script.push_back([&box] {
        // y = 60 is well above the buttons, which start at 240, so the loop has to keep running
        // for the next step to answer it.
        UI_MouseDown(box.Left() + 5, box.Top() + 60, 1);
        UI_MouseUp(box.Left() + 5, box.Top() + 60, 0);
    });
    ClickLater(box, CMessageBoxDlg::IDNO);
    EXPECT_EQ(box.DoModal(), CMessageBoxDlg::IDNO);
    // Both steps were used up: the press beside the buttons did not end the loop early.
    EXPECT_TRUE(host.script.empty());
}

TEST_F(ModalBoxTest, EnterAnswersOk) {
    // UI_MessagePopup makes its own box, so there is none to hand to ClickLater and the answer
    // comes from the keyboard.
    host.script.push_back([] {
        UI_KeyDown(13);
        UI_KeyUp(13);
    });
    EXPECT_EQ(UI_MessagePopup("차종/모델을 선택해주세요."), CMessageBoxDlg::IDOK);
    EXPECT_EQ(UI_GetCurrent(), screen);
}

} // namespace
