/*
 * Builds the numbered list of skin pictures, each with a name, a size and a callback that draws
 * it. The Add functions fill one map in any order they like, and SkinPictures then walks the
 * numbers and puts a placeholder into each gap. Nothing is painted while the list is built; the
 * callbacks run later, so they hold copies of what they need. The map key sets a picture's place
 * in the list and the number inside it sets the file name, so the two have to agree.
 */
#include "tools/skingen/SkinCatalogue.h"

#include "tools/skingen/SkinParts.h"
#include "tools/skingen/SkinPictures.h"

#include <cstdio>
#include <map>

namespace {

using skin::Face;
using skin::Icon;
using skin::Style;

// The cell index goes to DrawButtonCell as the state: 0 normal, 1 highlighted, 2 pressed, 3 greyed
// out.
constexpr int kButtonStates = 4;

// The lambda copies the face and the cell size because it outlives this call. The label inside the
// face is still a plain pointer, so it has to be a string literal or live as long. A cell of 114 ×
// 52 gives a sheet of 456 × 52, with the pressed state from x = 228 to 342.
SkinPicture Sheet(int number, const char* name, int cellW, int cellH, const Face& face) {
    return {number, name, cellW * kButtonStates, cellH, true, [=](XDC& dc) {
                for (int s = 0; s < kButtonStates; ++s) {
                    skin::DrawButtonCell(dc, {s * cellW, 0, (s + 1) * cellW, cellH}, face, s);
                }
            }};
}

// Frames are square and lie side by side: 12 frames of 50 make 600 × 50. No offset is worked out
// here, so PaintSpinnerStrip has to place each frame from its index and size.
SkinPicture Strip(int number, const char* name, int size, int frames) {
    return {number, name, size * frames, size, true, [=](XDC& dc) {
                for (int f = 0; f < frames; ++f) {
                    skin::PaintSpinnerStrip(dc, f, frames, size);
                }
            }};
}

// These pictures are opaque, so SkinCanvas draws them once and saves them without alpha. The sizes
// repeat numbers fixed inside the painters, such as the width of 900 and the body height of 381,
// and have to change together with them. Top band, title, body and bottom band add up to 28 + 134
// + 381 + 57 = 600 rows.
void AddFrame(std::map<int, SkinPicture>& all) {
    all[57] = {57, "top-band", 900, 28, false, skin::PaintTopBand};
    all[54] = {54, "title-start", 900, 134, false, [](XDC& dc) { skin::PaintTitleBand(dc, 0); }};
    all[55] = {55, "title-update", 900, 134, false, [](XDC& dc) { skin::PaintTitleBand(dc, 1); }};
    all[56] = {56, "title-finish", 900, 134, false, [](XDC& dc) { skin::PaintTitleBand(dc, 2); }};
    all[1] = {1, "body-start", 900, 381, false, skin::PaintBodyStart};
    all[5] = {5, "body-select", 900, 381, false, skin::PaintBodySelect};
    all[7] = {7, "body-update", 900, 381, false, skin::PaintBodyUpdate};
    all[8] = {8, "body-finish-failed", 900, 381, false, skin::PaintBodyFinishFailed};
    all[9] = {9, "body-finish-copied", 900, 381, false, [](XDC& dc) { skin::PaintBodyFinish(dc, true); }};
    all[10] = {10, "body-finish-pc", 900, 381, false, [](XDC& dc) { skin::PaintBodyFinish(dc, false); }};
    all[11] = {11, "bottom-band", 900, 57, false, skin::PaintBottomBand};
}

void AddButtons(std::map<int, SkinPicture>& all) {
    all[12] = Sheet(12, "btn-back", 114, 52, {Style::kSecondary, "뒤로", Icon::kChevronLeft, false, 17, 10});
    all[14] = Sheet(14, "btn-close", 26, 36, {Style::kTitleClose, nullptr, Icon::kClose, false, 0, 5});
    all[15] = Sheet(15, "btn-update-start", 460, 52,
                    {Style::kPrimary, "업데이트 시작", Icon::kPlay, false, 19, 10});
    all[16] = Sheet(16, "btn-close-bottom", 100, 57, {Style::kOnDark, "닫기", Icon::kNone, false, 16, 10});
    all[17] = Sheet(17, "btn-download-folder", 212, 52,
                    {Style::kSecondary, "다운로드 폴더", Icon::kFolder, false, 17, 10});
    all[19] = Sheet(19, "btn-home", 26, 36, {Style::kTitleBar, nullptr, Icon::kHome, false, 0, 5});
    all[20] = Sheet(20, "btn-minimise", 26, 36, {Style::kTitleBar, nullptr, Icon::kMinus, false, 0, 5});
    all[21] = Sheet(21, "btn-start", 252, 62, {Style::kPrimary, "시작", Icon::kChevronRight, true, 22, 14});
    all[22] = Sheet(22, "btn-next", 212, 52, {Style::kPrimary, "다음", Icon::kChevronRight, true, 18, 10});
    all[23] = Sheet(23, "btn-pause", 460, 52, {Style::kWarn, "일시정지", Icon::kPause, false, 19, 10});
    all[24] = Sheet(24, "btn-retry", 212, 52, {Style::kPrimary, "재시도", Icon::kChevronRight, true, 18, 10});
    all[31] = Sheet(31, "btn-safe-removal", 212, 52,
                    {Style::kSecondary, "안전하게 제거", Icon::kEject, false, 17, 10});
    all[32] = Sheet(32, "btn-done", 150, 52, {Style::kPrimary, "완료", Icon::kCheck, false, 18, 10});
    // With neither label nor icon, the cells hold the bare button face.
    all[45] = Sheet(45, "msgbox-button", 210, 50, {Style::kPrimary, nullptr, Icon::kNone, false, 0, 10});
    // The check box has six cells instead of four, 126 pixels in all, so it cannot go through
    // Sheet.
    all[13] = {13, "checkbox", 21 * 6, 21, true, [](XDC& dc) {
                   for (int c = 0; c < 6; ++c) {
                       skin::PaintCheckBox(dc, c, 21);
                   }
               }};
}

void AddPictures(std::map<int, SkinPicture>& all) {
    all[29] = Strip(29, "busy-strip", 26, 12);
    all[kMainAnimationNumber] = Strip(kMainAnimationNumber, "main-animation", 50, 12);
    all[30] = {30, "wait-popup", 440, 150, true, [](XDC& dc) { skin::PaintWaitPopup(dc, 440, 150); }};
    all[44] = {44, "msgbox-background", 520, 320, true, [](XDC& dc) { skin::PaintMessageBox(dc, 520, 320); }};
    // The painter gets the position in this list, not the picture number: 42 is drawn as vehicle
    // 7. Number 41 is left out and becomes a placeholder. The loop bound below has to follow the
    // length of the list.
    const int vehicles[] = {34, 35, 36, 37, 38, 39, 40, 42, 43};
    for (int i = 0; i < 9; ++i) {
        const int n = vehicles[i];
        all[n] = {
            n, "vehicle-" + std::to_string(n), 290, 150, true, [i](XDC& dc) { skin::PaintVehicle(dc, i); }};
    }
    all[46] = {46, "list-up", 18, 18, true, [](XDC& dc) { skin::PaintScrollArrow(dc, true, false, 18); }};
    all[47] = {47, "list-down", 18, 18, true, [](XDC& dc) { skin::PaintScrollArrow(dc, false, false, 18); }};
    all[48] = {48, "list-up-more", 18, 18, true, [](XDC& dc) { skin::PaintScrollArrow(dc, true, true, 18); }};
    all[49] = {
        49, "list-down-more", 18, 18, true, [](XDC& dc) { skin::PaintScrollArrow(dc, false, true, 18); }};
    all[50] = {50, "list-track", 18, 54, true, [](XDC& dc) { skin::PaintScrollPart(dc, false, 18, 54); }};
    all[51] = {51, "list-thumb", 18, 54, true, [](XDC& dc) { skin::PaintScrollPart(dc, true, 18, 54); }};
    all[52] = {52,  "list-narrow", 234,
               167, true,          [](XDC& dc) { skin::PaintListBackground(dc, 234, 167, 5); }};
    all[53] = {53, "list-wide", 470, 167, true, [](XDC& dc) { skin::PaintListBackground(dc, 470, 167, 5); }};
}

} // namespace

std::vector<SkinPicture> SkinPictures() {
    std::map<int, SkinPicture> all;
    AddFrame(all);
    AddButtons(all);
    AddPictures(all);
    std::vector<SkinPicture> out;
    // The main animation has the highest number and so ends the list. A picture added above it
    // would be dropped unless the constant grows too.
    for (int n = 1; n <= kMainAnimationNumber; ++n) {
        auto it = all.find(n);
        if (it != all.end()) {
            out.push_back(it->second);
        } else {
            // Numbers such as 2, 3, 4 and 6 end up here. The empty painter leaves the tiny picture
            // fully transparent, and its file keeps later images from moving up a place.
            out.push_back({n, "unused", 4, 4, true, [](XDC&) {}});
        }
    }
    return out;
}

// The leading zero makes name order equal number order: "09-" sorts before "10-", while "9-" would
// come after it. This holds up to 99.
std::string SkinFileName(const SkinPicture& picture) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", picture.number);
    return prefix + picture.name + ".png";
}
