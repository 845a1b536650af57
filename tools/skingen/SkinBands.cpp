// Bands and bodies: the frame every screen is composed of.
#include "tools/skingen/SkinParts.h"
#include "tools/skingen/SkinPictures.h"

#include <cmath>

namespace skin {
namespace {

constexpr int kW = 900;

// A faint route line with stops across the right of a dark band: the product's motif.
void RouteMotif(XDC& dc, double x0, double y0, double scale, uint8_t alpha) {
    const XPOINTF route[] = {{0, 90}, {60, 70}, {110, 82}, {170, 40}, {240, 52}, {300, 18}, {360, 30}};
    XPOINTF pts[7];
    for (int i = 0; i < 7; ++i) {
        pts[i] = {x0 + route[i].x * scale, y0 + route[i].y * scale};
    }
    dc.SetPen(2.0 * scale, WithAlpha(theme::kAccent, alpha));
    dc.DrawPolylineF(pts, 7);
    for (int i : {0, 3, 6}) {
        const int r = int(5 * scale);
        dc.FillRoundRect({int(pts[i].x) - r, int(pts[i].y) - r, int(pts[i].x) + r, int(pts[i].y) + r}, r,
                         WithAlpha(theme::kAccent, uint8_t(alpha * 1.6 > 255 ? 255 : alpha * 1.6)));
    }
}

void Surface(XDC& dc, int h) {
    VGradient(dc, {0, 0, kW, h}, 0xFFF2F5F9, 0xFFE6EBF1);
}

void DarkPanel(XDC& dc, const XRECT& r) {
    SoftShadow(dc, r, 14, 10, 4, 90);
    dc.FillRoundRect(r, 14, theme::kNavyLine);
    dc.GradientFill({r.left, r.top}, {r.right, r.bottom}, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                    theme::kNavy700, theme::kNavy800, 0, 0, 13);
}

void LightCard(XDC& dc, const XRECT& r) {
    Card(dc, r, 14, theme::kCard, theme::kCardLine, 8);
}

} // namespace

void PaintTopBand(XDC& dc) {
    VGradient(dc, {0, 0, kW, 28}, theme::kNavy900, theme::kNavy800);
    // Logo: a mint pin mark and the product name.
    dc.FillRoundRect({14, 6, 30, 22}, 8, theme::kAccent);
    dc.FillRoundRect({19, 11, 25, 17}, 3, theme::kNavy900);
    Text(dc, "Mirevo QRNB", {38, 5, 190, 27}, 0xFFFFFFFF, 15, 0, true);
}

void PaintTitleBand(XDC& dc, int which) {
    dc.GradientFill({0, 0}, {kW, 134}, {0, 0, kW, 134}, theme::kNavy800, theme::kNavy600);
    // Large soft circles and the route motif on the right.
    dc.FillRoundRect({620, -120, 980, 240}, 180, 0x0CFFFFFF);
    dc.FillRoundRect({700, -40, 940, 200}, 120, 0x0A35FFC4);
    RouteMotif(dc, 500, 20, 1.0, 0x40);
    static const char* kTitles[3] = {"내비게이션 업데이트", "차량 선택 · 업데이트", "업데이트 완료"};
    static const char* kSubtitles[3] = {"SD 카드 또는 USB 메모리를 연결하고 업데이트를 시작하세요.",
                                        "차량을 확인하고 최신 지도와 소프트웨어를 설치합니다.",
                                        "저장매체를 차량에 꽂아 업데이트를 마무리하세요."};
    dc.FillRoundRect({48, 34, 52, 70}, 2, theme::kAccent);
    Text(dc, kTitles[which], {64, 30, 640, 74}, 0xFFFFFFFF, 30, 0, true);
    Text(dc, kSubtitles[which], {64, 82, 700, 106}, 0xFFA9BBD6, 16);
    // Step chips: 1 vehicle, 2 update, 3 finish.
    static const char* kSteps[3] = {"1  차량 확인", "2  업데이트", "3  완료"};
    const int active = which == 0 ? 0 : which == 1 ? 1 : 2;
    int x = 548;
    for (int i = 0; i < 3; ++i) {
        const int w = Measure(dc, kSteps[i], 14, true).cx + 28;
        const XRECT chip{x, 96, x + w, 124};
        const bool on = i == active, done = i < active;
        dc.FillRoundRect(chip, 14, on ? theme::kAccent : done ? 0x5535FFC4 : 0x22FFFFFF);
        Text(dc, kSteps[i], {chip.left + 14, chip.top + 4, chip.right, chip.bottom},
             on ? theme::kNavy900 : 0xFFDDE6F3, 14, 0, true);
        x = chip.right + 10;
    }
}

void PaintBottomBand(XDC& dc) {
    VGradient(dc, {0, 0, kW, 57}, theme::kNavy800, theme::kNavy900);
    dc.HLine(0, kW - 1, 0, theme::kNavyLine);
    Text(dc, "© 2026 Mirevo. All rights reserved.", {28, 18, 380, 40}, 0xFF6F84A3, 13);
    Text(dc, "Mirevo QRNB 업데이트 도우미", {520, 18, 872, 40}, 0xFF6F84A3, 13, XDT_RIGHT);
}

void PaintBodyStart(XDC& dc) {
    Surface(dc, 381);
    LightCard(dc, {60, 20, 840, 356});
    // The start screen's animation runs at (178, 61) of this body, 50 × 50; text sits beside it.
    dc.FillRoundRect({168, 51, 238, 121}, 35, 0xFFEFF8F6);
    Text(dc, "이동식 저장매체를 확인하고 있습니다", {262, 56, 820, 90}, theme::kInk, 24, 0, true);
    Text(dc, "SD 카드 또는 USB 메모리를 PC에 연결해 주세요. 차량 정보를 자동으로 읽어 옵니다.",
         {262, 96, 830, 118}, theme::kMuted, 15);
    dc.HLine(100, 800, 150, 0xFFE4E9F0);
    // Three small steps with icons.
    static const char* kSteps[3] = {"저장매체 연결", "차량 정보 확인", "최신 버전 설치"};
    static const Icon kIcons[3] = {Icon::kFolder, Icon::kCheck, Icon::kDown};
    for (int i = 0; i < 3; ++i) {
        const int cx = 230 + i * 220;
        dc.FillRoundRect({cx - 20, 166, cx + 20, 206}, 20, 0xFFE6F7F3);
        DrawIcon(dc, kIcons[i], cx, 186, 22, theme::kPrimaryBottom, 2.2);
        Text(dc, kSteps[i], {cx - 100, 210, cx + 100, 230}, theme::kInk, 14, XDT_HCENTER, true);
    }
    Text(dc, "저장매체 없이 시작하면 PC에 다운로드만 진행됩니다.", {60, 312, 840, 334}, theme::kMuted, 14,
         XDT_HCENTER);
}

void PaintBodySelect(XDC& dc) {
    Surface(dc, 381);
    // Picture tile on the left, the two lists on the right, hints and buttons below.
    LightCard(dc, {40, 20, 860, 246});
    dc.FillRoundRect({56, 50, 362, 214}, 10, 0xFFF1F5F9);
    Text(dc, "차량 사진", {56, 28, 362, 48}, theme::kMuted, 13, XDT_HCENTER, true);
    Text(dc, "차종", {371, 28, 605, 52}, theme::kInk, 15, 0, true);
    Text(dc, "모델", {607, 28, 841, 52}, theme::kInk, 15, 0, true);
    dc.FillRoundRect({368, 54, 844, 228}, 8, theme::kCardLine);
    dc.FillRoundRect({369, 55, 843, 227}, 7, 0xFFFAFBFD);
    dc.Line(606, 56, 606, 226, theme::kCardLine);
}

void PaintBodyUpdate(XDC& dc) {
    Surface(dc, 381);
    // Dark panel for the vehicle and the versions (white and mint text), light card for progress.
    DarkPanel(dc, {40, 42, 880, 214});
    dc.FillRoundRect({56, 52, 362, 204}, 10, 0xFF22385A);
    dc.Line(374, 64, 374, 192, theme::kNavyLine);
    dc.HLine(384, 864, 125, 0xFF2A4266);
    // The progress card ends above the bottom band, its lower corners in sight.
    Card(dc, {40, 222, 860, 372}, 14, theme::kCard, theme::kCardLine, 6);
}

void PaintBodyFinishFailed(XDC& dc) {
    Surface(dc, 381);
    DarkPanel(dc, {110, 52, 790, 126});
    LightCard(dc, {110, 136, 790, 360});
    // The emblem of an update that did not reach the medium: an exclamation mark, in warm red.
    const int cx = 740, cy = 298;
    dc.FillRoundRect({cx - 38, cy - 38, cx + 38, cy + 38}, 38, 0xFFFCEBEA);
    dc.FillRoundRect({cx - 3, cy - 20, cx + 3, cy + 8}, 3, 0xFFD0463C);
    dc.FillRoundRect({cx - 4, cy + 13, cx + 4, cy + 21}, 4, 0xFFD0463C);
}

void PaintBodyFinish(XDC& dc, bool copied) {
    Surface(dc, 381);
    DarkPanel(dc, {110, 52, 790, 126});
    LightCard(dc, {110, 136, 790, 360});
    // An emblem on the right of the result card: a card for a copied medium, a monitor for a PC.
    const int cx = 740, cy = 298;
    dc.FillRoundRect({cx - 38, cy - 38, cx + 38, cy + 38}, 38, 0xFFE6F7F3);
    dc.SetPen(3.0, theme::kPrimaryBottom);
    if (copied) {
        const XPOINTF sd[] = {{cx - 14.0, cy - 20.0}, {cx + 8.0, cy - 20.0},  {cx + 16.0, cy - 12.0},
                              {cx + 16.0, cy + 20.0}, {cx - 14.0, cy + 20.0}, {cx - 14.0, cy - 20.0}};
        dc.DrawPolylineF(sd, 6);
        DrawIcon(dc, Icon::kCheck, cx + 1, cy + 4, 18, theme::kPrimaryBottom, 3);
    } else {
        const XPOINTF screen[] = {{cx - 22.0, cy - 16.0},
                                  {cx + 22.0, cy - 16.0},
                                  {cx + 22.0, cy + 12.0},
                                  {cx - 22.0, cy + 12.0},
                                  {cx - 22.0, cy - 16.0}};
        dc.DrawPolylineF(screen, 5);
        const XPOINTF stand[] = {{cx - 10.0, cy + 22.0}, {cx + 10.0, cy + 22.0}};
        dc.DrawPolylineF(stand, 2);
        DrawIcon(dc, Icon::kDown, cx, cy - 2, 16, theme::kPrimaryBottom, 3);
    }
}

} // namespace skin
