/*
 * Composes seven sample screens from the generated picture files and saves each as a 900 × 600
 * PNG. Every screen gets its own Previewer, which owns the pixel buffer, the drawing context bound
 * to it and a cache of loaded pictures. A screen function normally calls Frame for the bands and
 * window buttons, then adds pictures, and puts texts over them; whatever is drawn later covers
 * what came before. The two popup screens first draw the whole main screen and build on top of it.
 * Positions, texts and progress figures are fixed samples, so a change of layout in the real
 * screens has to be repeated here by hand.
 */
#include "tools/skingen/SkinPreview.h"

#include "images/PngWriter.h"
#include "tools/skingen/SkinCatalogue.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"
#include "uikit/draw/XTheme.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

class Previewer {
  public:
    // Only records where each numbered picture lies; a file is handed to a bitmap when Pic first
    // needs it. The buffer has to be created and bound before any drawing call.
    explicit Previewer(const std::string& skinDir) {
        for (const SkinPicture& p : SkinPictures()) {
            m_paths[p.number] = skinDir + "/" + SkinFileName(p);
        }
        m_dib.Create(900, 600);
        m_dib.Bind(dc);
    }

    // Draws cell `cell` of picture `number` whose cells are cellW wide.
    void Pic(int number, int x, int y, int cellW = 0, int cell = 0) {
        // The first call for a number creates its bitmap with that call's cell width, and later
        // calls reuse it. A different cellW for the same number on the same screen would therefore
        // be ignored.
        auto& bmp = m_bitmaps[number];
        if (!bmp) {
            bmp = std::make_unique<XBMP>();
            bmp->SetFile(m_paths[number], cellW, 0);
        }
        bmp->Draw(dc, x, y, cell, 0, XBMP_COPY);
    }
    // Sets height and colour on every call, so no text depends on what was drawn before it. The
    // typeface is not chosen here: it must have been selected earlier, as main does with UseFont.
    void Text(const char* text, const XRECT& r, uint32_t colour, int height, unsigned flags = 0) {
        dc.SetFontHeight(height);
        dc.SetTextColor(colour);
        dc.DrawText(text, -1, r, flags);
    }
    // Stacks the bands without gaps: heights of 28, 134, 381 and 57 put them at y = 0, 28, 162 and
    // 543 and end at 600. The grey fill comes first, so a picture that is too small or not drawn
    // shows up as grey.
    void Frame(int title, int body) {
        dc.FillRect({0, 0, 900, 600}, 0xFF808080);
        Pic(57, 0, 0);
        Pic(title, 0, 28);
        Pic(body, 0, 162);
        Pic(11, 0, 543);
        Pic(19, 808, 0, 26);
        Pic(20, 834, 0, 26, 1); // the minimise button as if hovered
        Pic(14, 860, 0, 26);
        Text("ver. 23052401", {195, 8, 335, 28}, 0xFFFFFFFF, 15);
    }
    bool Save(const std::string& path) {
        return WritePngFile(path, m_dib.Pixels(), 900, 600, m_dib.Stride(), PngPixels::kBgr);
    }

    // Public because the screen functions also fill rectangles and draw progress bars directly.
    XDC dc;

  private:
    std::map<int, std::string> m_paths;
    std::map<int, std::unique_ptr<XBMP>> m_bitmaps;
    XDIB m_dib;
};

// Also serves as the backdrop of the message box and wait popup previews. The animation is frozen
// at cell 3, counted from 0.
void MainScreen(Previewer& p) {
    p.Frame(54, 1);
    p.Pic(kMainAnimationNumber, 178, 223, 50, 3);
    p.Pic(21, 325, 397, 252);
    p.Pic(16, 400, 543, 100);
}

void SelectScreen(Previewer& p) {
    p.Frame(54, 5);
    p.Pic(52, 371, 219);
    p.Pic(52, 607, 219);
    static const char* kModels[] = {"대형 트럭 (ALDER)", "중형 트럭 (BIRCH)", "트랙터 (JZ)", "버스 (JQ)",
                                    "밴 (JW)"};
    static const char* kSubs[] = {"ALDER 25톤 카고", "ALDER 윙바디", "ALDER 덤프", "ALDER 탱크로리",
                                  "ALDER 냉동탑차"};
    // Both arrays are read with the same index, so each needs at least five entries. Rows are 33
    // pixels high: row 0 starts at y = 219 and row 4 at 351.
    for (int i = 0; i < 5; ++i) {
        const int y = 219 + i * 33;
        // The highlight of the chosen row is painted before the texts of that row, or it would
        // hide them.
        if (i == 0) {
            p.dc.FillRoundRect({374, y + 3, 602, y + 31}, 6, 0xFFDDF6F0);
            p.dc.FillRoundRect({610, y + 3, 838, y + 31}, 6, 0xFFDDF6F0);
        }
        p.Text(kModels[i], {371, y, 605, y + 33}, theme::kInk, 15, XDT_HCENTER | XDT_VCENTER);
        p.Text(kSubs[i], {607, y, 841, y + 33}, theme::kInk, 15, XDT_HCENTER | XDT_VCENTER);
    }
    p.Pic(38, 64, 220);
    p.Text("* 보유하신 차량이 맞습니까?", {64, 382, 360, 400}, 0xFF0000FF, 15);
    p.Text("* 이동식 저장매체의 차량 정보가 정확하지 않습니다.", {388, 441, 900, 461}, 0xFF793429, 18);
    p.Text("* 이동식 저장매체에 차량 정보를 등록합니다.", {388, 461, 900, 481}, 0xFF793429, 18);
    p.Pic(12, 59, 424, 114);
    p.Pic(22, 173, 424, 212);
    p.Pic(16, 400, 543, 100);
}

void UpdateScreen(Previewer& p) {
    p.Frame(55, 7);
    p.Pic(38, 64, 220);
    p.Text("차종:", {384, 232, 484, 252}, 0xFFFFFFFF, 14);
    p.Text("ALDER", {428, 232, 784, 252}, 0xFF35FFC4, 14);
    p.Text("모델명:", {484, 232, 584, 252}, 0xFFFFFFFF, 14);
    p.Text("ALDER 25톤 카고", {539, 232, 884, 252}, 0xFF35FFC4, 14);
    p.Text("최신 버전정보", {384, 271, 470, 291}, 0xFFE7B687, 14);
    p.Text("소프트웨어 :", {384, 295, 484, 315}, 0xFFFFFFFF, 14);
    p.Text("2.31.0504", {464, 295, 784, 315}, 0xFF35FFC4, 14);
    p.Text("지도데이터 :", {384, 315, 484, 335}, 0xFFFFFFFF, 14);
    p.Text("2026.11", {464, 314, 784, 334}, 0xFF35FFC4, 14);
    p.Pic(13, 722, 348, 21, 1);
    p.Text("포맷(권장사항)", {747, 348, 832, 369}, 0xFFFFFFFF, 14);
    p.Text("다운로드 중 (42%)", {385, 386, 845, 430}, 0xFF83382D, 18, XDT_HCENTER);
    p.Text("D:\\MirevoQRNB\\Download\\ALDER_25T", {190, 400, 600, 426}, theme::kMuted, 14);
    p.Pic(29, 675, 397, 26, 4);
    p.Pic(12, 59, 424, 114);
    p.Pic(17, 173, 424, 212);
    p.Pic(23, 385, 424, 460);
    p.Text("현재: 212.40MB/500.00MB (42%)", {400, 475, 600, 487}, 0xFF82382C, 14);
    // The bar takes its percentage as a plain number, apart from the text beside it. The samples
    // agree: 212.40 of 500.00 and 1.35 of 3.20 both come to 42 percent when cut to a whole number.
    DrawThemeProgressBar(p.dc, {600, 477, 820, 485}, 42);
    p.Text("전체: 1.35GB/3.20GB", {400, 493, 600, 505}, 0xFFFF5A00, 14);
    DrawThemeProgressBar(p.dc, {600, 495, 820, 503}, 42);
    p.Text("118/274", {838, 493, 900, 504}, 0xFFFF5A00, 14);
    p.Text("※ 업데이트는 평균 30~50분 소요됩니다. (PC 및 네트워크 환경에 따라 다를 수 있습니다.)",
           {66, 525, 526, 535}, 0xFF94736A, 14);
    p.Pic(16, 400, 543, 100);
}

// Covers both outcomes: copied to the removable medium, or only downloaded to the PC. The second
// has three lines of text instead of two, so its block starts 10 pixels higher.
void FinishScreen(Previewer& p, bool copied) {
    p.Frame(56, copied ? 9 : 10);
    const int top = copied ? 322 : 312;
    p.Text(copied ? "업데이트가 완료되었습니다." : "다운로드가 완료되었습니다.", {130, top, 730, top + 20},
           0xFF8B0041, 20);
    const char* lines[3] = {"이동식 저장매체를 차량의 내비게이션에 삽입하여",
                            "시스템 업데이트를 진행해 주십시오.", nullptr};
    if (!copied) {
        lines[0] = "이동식 저장매체가 인식되지 않아 PC에 다운로드만 진행되었습니다.";
        lines[1] = "이동식 저장매체에 복사를 원하시면 PC에 인식 후";
        lines[2] = "업데이트를 진행하여 주시기 바랍니다.";
    }
    // A null entry ends the list early, which is how the copied case shows two lines. The bound is
    // tested before the entry is read. Without a copy, top = 312 puts the lines at y = 342, 363
    // and 384.
    for (int i = 0; i < 3 && lines[i]; ++i) {
        const int y = top + 30 + i * 21;
        p.Text(lines[i], {130, y, 730, y + 20}, theme::kInk, 19);
    }
    p.Text("차종 :", {134, 230, 234, 250}, 0xFFFFFFFF, 15);
    p.Text("모델명 :", {134, 250, 234, 280}, 0xFFFFFFFF, 15);
    p.Text("소프트웨어 버전 :", {343, 230, 443, 250}, 0xFFFFFFFF, 15);
    p.Text("지도데이터 버전 :", {343, 256, 443, 276}, 0xFFFFFFFF, 15);
    p.Text("ALDER", {190, 230, 534, 250}, 0xFF35FFC4, 15);
    p.Text("25톤 카고", {190, 250, 534, 280}, 0xFF35FFC4, 15);
    p.Text("2.31.0504", {450, 230, 743, 250}, 0xFF35FFC4, 15);
    p.Text("2026.11", {450, 256, 743, 276}, 0xFF35FFC4, 15);
}

void MessageBoxOverMain(Previewer& p) {
    MainScreen(p);
    // Translucent black dims the finished main screen; it has to come before the box, which would
    // otherwise be darkened too.
    p.dc.FillRect({0, 0, 900, 600}, 0x66000000);
    const int W = 520, H = 320, x0 = (900 - W) / 2, y0 = (600 - H) / 2;
    p.Pic(44, x0, y0);
    p.Text("미레보", {x0 + 30, y0 + 6, x0 + W - 10, y0 + 48}, 0xFFFFFFFF, 22, XDT_HCENTER | XDT_VCENTER);
    p.Text("미레보를 종료하시겠습니까?", {x0, y0 + 88, x0 + W, y0 + 116}, theme::kInk, 20,
           XDT_HCENTER | XDT_VCENTER);
    // Right edge of the button pair, relative to the box. Two buttons of 210 and a gap of 30 make
    // 450; centred in 520 that leaves 35 on each side, so d = 485 and the buttons start at 35 and
    // 275.
    const int d = W - (W - 450) / 2;
    p.Pic(45, x0 + d - 450, y0 + H - 80, 210, 1);
    p.Text("예", {x0 + d - 450, y0 + H - 80, x0 + d - 240, y0 + H - 30}, 0xFFFFFFFF, 18,
           XDT_HCENTER | XDT_VCENTER);
    p.Pic(45, x0 + d - 210, y0 + H - 80, 210, 0);
    p.Text("아니오", {x0 + d - 210, y0 + H - 80, x0 + d, y0 + H - 30}, 0xFFFFFFFF, 18,
           XDT_HCENTER | XDT_VCENTER);
}

void WaitPopupOverMain(Previewer& p) {
    MainScreen(p);
    const int W = 440, x0 = (900 - W) / 2, y0 = (600 - 150) / 2;
    p.Pic(30, x0, y0);
    p.Text("서버에서 차량 정보를 받고 있습니다.", {x0, y0 + 38, x0 + W, y0 + 60}, 0xFFFFFFFF, 20,
           XDT_HCENTER | XDT_VCENTER);
    p.Text("잠시만 기다려 주십시오.", {x0, y0 + 80, x0 + W, y0 + 110}, 0xFFFFFFFF, 20,
           XDT_HCENTER | XDT_VCENTER);
}

} // namespace

// A preview that cannot be saved is reported and the rest are still tried, so the result is 0 only
// when every one failed. A caller that tests for 0 alone will not notice a partial failure.
int WriteSkinPreviews(const std::string& skinDir, const std::string& outDir) {
    struct Screen {
        const char* name;
        void (*paint)(Previewer&);
    };
    // Lambdas without captures convert to plain function pointers, which lets the two finish
    // variants fix their extra argument and still fit the table.
    const Screen screens[] = {
        {"main", MainScreen},
        {"select", SelectScreen},
        {"update", UpdateScreen},
        {"finish-copied", [](Previewer& p) { FinishScreen(p, true); }},
        {"finish-pc", [](Previewer& p) { FinishScreen(p, false); }},
        {"messagebox", MessageBoxOverMain},
        {"wait", WaitPopupOverMain},
    };
    int written = 0;
    for (const Screen& s : screens) {
        Previewer p(skinDir);
        s.paint(p);
        const std::string path = outDir + "/skin-preview-" + s.name + ".png";
        if (p.Save(path)) {
            ++written;
        } else {
            std::fprintf(stderr, "skingen: cannot write %s\n", path.c_str());
        }
    }
    return written;
}
