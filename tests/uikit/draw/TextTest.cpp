// Text placement: alignment flags, measure-only, wrapping, shadow, the 256-character cut.
#include "DrawTestUtil.h"

#include "base/AppPaths.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// This font is loaded once for the suite and used by all the placement tests. They draw on a
// guarded canvas and compare the ink's bounding box with that of a reference drawing, so the
// expected values are pen shifts and do not depend on the shapes of the glyphs. The last test
// takes the same file's bytes as a valid font for the search through the default font files.
constexpr const char* kFont = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

class TextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(UI_LoadFont(kFont), 1) << "fonts-nanum is a build dependency"; }

    // Draws text in rect with flags onto a fresh canvas and returns the ink's bounding box.
    XRECT InkOf(const std::string& text, const XRECT& rect, unsigned flags, int margin = 0, int height = 20) {
        canvas.Clear();
        canvas.dc.SetFontHeight(height);
        canvas.dc.SetTextColor(0xFFFFFFFF);
        canvas.dc.DrawText(text, -1, rect, flags, margin);
        return canvas.Ink();
    }

    GuardedCanvas canvas{400, 200};
};

} // namespace

TEST_F(TextTest, HorizontalPlacementFollowsTheFlags) {
    const std::string text = "미레보 QRNB";
    const XRECT rect{50, 20, 350, 60};
    canvas.dc.SetFontHeight(20);
    const int width = canvas.dc.MeasureText(text).cx;
    ASSERT_GT(width, 40);
    // The reference has its pen at rect.left + 6. Ink starts a little off the pen position, and
    // subtracting two drawings of the same text cancels that offset.
    const XRECT left = InkOf(text, rect, 0, 6);
    struct Case {
        unsigned flags;
        int margin;
        int penX; // where the pen starts
    };
    // The rectangle is 300 wide. For a text 120 wide the pen would start at 56, at 50 + (180 >> 1)
    // = 140 when centred, and at 350 − 120 − 6 = 224 when right-aligned with the margin. Centring
    // ignores the margin.
    const Case cases[] = {
        {.flags = 0, .margin = 6, .penX = rect.left + 6},
        {.flags = XDT_HCENTER, .margin = 6, .penX = rect.left + ((rect.Width() - width) >> 1)},
        {.flags = XDT_RIGHT, .margin = 6, .penX = rect.right - width - 6},
        {.flags = XDT_RIGHT, .margin = 0, .penX = rect.right - width},
    };
    for (const Case& c : cases) {
        const XRECT ink = InkOf(text, rect, c.flags, c.margin);
        EXPECT_EQ(ink.left - left.left, c.penX - (rect.left + 6)) << "flags " << c.flags;
        EXPECT_EQ(ink.top, left.top);
    }
}

TEST_F(TextTest, CentringANarrowRectangleStartsLeftOfItWithAFlooredHalf) {
    const std::string text = "가나다";
    canvas.dc.SetFontHeight(20);
    const int width = canvas.dc.MeasureText(text).cx;
    const XRECT reference = InkOf(text, {100, 20, 300, 60}, 0);
    // One pixel narrower than the text: (−1) >> 1 = −1, the pen starts one pixel left.
    const XRECT narrow = InkOf(text, {100, 20, 100 + width - 1, 60}, XDT_HCENTER);
    // Division would round (−1) / 2 to 0 and leave the text in place, so this checks that the half
    // is floored.
    EXPECT_EQ(narrow.left, reference.left - 1);
}

TEST_F(TextTest, VerticalPlacementFollowsTheFlags) {
    const std::string text = "가";
    const XRECT rect{10, 30, 200, 130}; // 100 high
    const XRECT top = InkOf(text, rect, 0);
    const XRECT centred = InkOf(text, rect, XDT_VCENTER);
    const XRECT bottom = InkOf(text, rect, XDT_BOTTOM, 5);
    EXPECT_EQ(centred.top - top.top, (100 - 20) / 2);
    // The bottom line ends at 130 − 5 = 125 and the top line at 30 + 20 = 50, so the ink moves
    // down by 75.
    EXPECT_EQ(bottom.top - top.top, (130 - 5) - (30 + 20)); // baseline at bottom − margin
    EXPECT_GT(top.top, rect.top);                           // baseline at top + font height
    EXPECT_LE(top.bottom, rect.top + 20 + 4);               // at most a little below the baseline
}

TEST_F(TextTest, MeasureOnlyDrawsNothingButReportsTheHeight) {
    canvas.Clear();
    canvas.dc.SetFontHeight(18);
    // The return value is one line of the font height, and adding the shadow flag does not enlarge
    // it.
    EXPECT_EQ(canvas.dc.DrawText("업데이트 시작", -1, {0, 0, 400, 100}, XDT_MEASURE | XDT_SHADOW), 18);
    EXPECT_EQ(canvas.Ink(), XRECT{});
}

TEST_F(TextTest, WrapMovesGlyphsThatCrossTheRightEdgeToTheNextLine) {
    const std::string text = "가나다라마바사아자차카타파하";
    canvas.dc.SetFontHeight(20);
    const int width = canvas.dc.MeasureText(text).cx;
    // Half the text plus 10 pixels: too narrow for one line, while the remainder fits on a second.
    const XRECT rect{0, 0, width / 2 + 10, 190};
    canvas.Clear();
    canvas.dc.SetTextColor(0xFFFFFFFF);
    const int covered = canvas.dc.DrawText(text, -1, rect, XDT_WRAP);
    EXPECT_EQ(covered, 40); // two lines of font height
    const XRECT ink = canvas.Ink();
    EXPECT_LE(ink.right, rect.right + 1);
    // With a 20-pixel font the first line's ink ends by about row 24, so ink below 25 proves a
    // second line. The unwrapped case below uses the same limit the other way round.
    EXPECT_GT(ink.bottom, 25);
    // A line feed starts a new line even when the text would fit.
    canvas.Clear();
    EXPECT_EQ(canvas.dc.DrawText("가\n나\n다", -1, {0, 0, 400, 190}, XDT_WRAP), 60);
    // Without wrapping the pen stops at the right edge.
    canvas.Clear();
    canvas.dc.DrawText(text, -1, rect, 0);
    EXPECT_LE(canvas.Ink().bottom, 25);
}

TEST_F(TextTest, WrappedTextReportsWhereItStoppedSoTheNextCallCanGoOn) {
    const std::string text = "첫째 줄의 글입니다 둘째 줄의 글입니다 셋째 줄의 글입니다 넷째 줄의 글입니다";
    canvas.Clear();
    canvas.dc.SetFontHeight(20);
    // −2 is neither a byte offset nor the −1 that reports a complete text, so a call that leaves
    // the variable unwritten is noticed.
    int stop = -2;
    const int covered = canvas.dc.DrawTextWrapped(text, {0, 0, 120, 50}, 0, 0, &stop);
    EXPECT_GT(covered, 0);
    ASSERT_GT(stop, 0);
    ASSERT_LT(stop, static_cast<int>(text.size()));
    // UTF-8 continuation bytes have 10 as their top two bits. Stopping on one would make the next
    // call begin inside a character.
    EXPECT_NE(static_cast<unsigned char>(text[static_cast<size_t>(stop)]) & 0xC0, 0x80u); // a character start
    int next = -2;
    // The offset from the first call is passed as the start, and the larger rectangle leaves room
    // for everything that remains.
    canvas.dc.DrawTextWrapped(text, {0, 0, 400, 200}, 0, stop, &next);
    EXPECT_EQ(next, -1); // the rest fits
}

TEST_F(TextTest, ShadowIsDrawnBelowAndRightInTheShadowColour) {
    canvas.Clear();
    canvas.dc.SetFontHeight(24);
    canvas.dc.SetTextColor(0xFFFFFFFF);
    canvas.dc.SetShadowColor(0xFFFF0000);
    canvas.dc.DrawText("ㅡ", -1, {20, 20, 300, 80}, XDT_SHADOW);
    const XRECT plain = InkOf("ㅡ", {20, 20, 300, 80}, 0, 0, 24);
    canvas.Clear();
    canvas.dc.SetShadowColor(0xFFFF0000);
    canvas.dc.DrawText("ㅡ", -1, {20, 20, 300, 80}, XDT_SHADOW);
    const XRECT shadowed = canvas.Ink();
    // The shadow adds two pixels on the right and at the bottom. The left edge stays, because the
    // text itself still reaches it.
    EXPECT_EQ(shadowed.right, plain.right + 2);
    EXPECT_EQ(shadowed.bottom, plain.bottom + 2);
    EXPECT_EQ(shadowed.left, plain.left);
    bool red = false; // right of the text only the shadow shows: red, no green or blue
    for (int y = shadowed.top; y < shadowed.bottom; ++y) {
        // The right edge of the box is exclusive, so this column is the first one past the text
        // and can hold shadow only.
        const uint32_t p = canvas.At(plain.right, y);
        red = red || ((p >> 16) >= 0xE0 && (p & 0xFFFF) == 0);
    }
    EXPECT_TRUE(red);
}

TEST_F(TextTest, TextIsCutAt256Characters) {
    canvas.dc.SetFontHeight(10);
    const std::string longText(300, 'i');
    // Equal widths for 300 and 256 characters show the cut. The check against 200 shows that it
    // does not come much earlier.
    EXPECT_EQ(canvas.dc.MeasureText(longText).cx, canvas.dc.MeasureText(std::string(256, 'i')).cx);
    EXPECT_GT(canvas.dc.MeasureText(longText).cx, canvas.dc.MeasureText(std::string(200, 'i')).cx);
}

TEST_F(TextTest, OutlinedBoldAndHaloWidenTheInk) {
    const XRECT rect{20, 20, 380, 80};
    const XRECT plain = InkOf("다운로드 폴더", rect, 0);
    canvas.Clear();
    canvas.dc.SetTextColor(0xFFFFFFFF);
    // In this mode the outline reaches two pixels past the plain text on each side, while the bold
    // form below reaches one.
    canvas.dc.DrawTextOutlined("다운로드 폴더", -1, rect, 0xFF00FF00, 0, true);
    const XRECT outlined = canvas.Ink();
    EXPECT_EQ(outlined.left, plain.left - 2);
    EXPECT_EQ(outlined.right, plain.right + 2);
    canvas.Clear();
    canvas.dc.DrawTextBold("다운로드 폴더", -1, rect, 0, true);
    EXPECT_EQ(canvas.Ink().left, plain.left - 1);
    EXPECT_EQ(canvas.Ink().right, plain.right + 1);
    canvas.Clear();
    canvas.dc.DrawTextHalo("다운로드 폴더", rect, 0xFF0000FF, 0);
    EXPECT_EQ(canvas.dc.TextColor(), 0xFFFFFFFFu); // restored for the caller's own draw
    EXPECT_EQ(canvas.Ink().top, plain.top - 1);
}

// Runs outside the fixture because it changes process-wide state: the application folders and the
// loaded font.
TEST(FontFiles, DefaultFontIsSearchedInOrderAndABadFileKeepsThePreviousFont) {
    const std::string root = ::testing::TempDir() + "draw-fonts-" + std::to_string(std::random_device{}());
    const std::string image = root + "/HALVIK/IMAGE";
    ASSERT_EQ(platform::CreateFolderTree(image), platform::kOk);
    UI_SetAppFolder(root);
    UI_SetDataFolder(root + "/HALVIK");
    // The subfolder is given with a backslash while the folder was created with a slash. The
    // successful load further down shows that the lookup copes with this.
    UI_SetImageSubfolder("\\IMAGE");
    EXPECT_EQ(UI_LoadDefaultFont(), 0); // none of the three files

    // Only the last fallback present: it is used.
    std::ifstream in(kFont, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds plain TrueType bytes in spite of its extension.
    std::ofstream(image + "/iconb.uib", std::ios::binary) << bytes;
    EXPECT_EQ(UI_LoadDefaultFont(), 1);

    // A damaged "iconc.uib" is refused and the font loaded before stays in use.
    std::ofstream(image + "/iconc.uib", std::ios::binary) << "not a font";
    // "iconb.uib" is still present and valid, yet the result is 0: a damaged file earlier in the
    // order ends the search and is not skipped.
    EXPECT_EQ(UI_LoadDefaultFont(), 0);
    EXPECT_EQ(UI_FontLoaded(), 1);
    XDC dc;
    dc.SetFontHeight(20);
    // A real width for a Korean syllable shows that the earlier font still answers, beyond the
    // loaded flag being set.
    EXPECT_GT(dc.MeasureText("가").cx, 10);
    for (const char* name : {"/iconb.uib", "/iconc.uib"}) {
        platform::DeleteFile(image + name);
    }
}
