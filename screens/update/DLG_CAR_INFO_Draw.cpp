// DLG_CAR_INFO's painting: frame, buttons, the vehicle and its versions, the notes, the progress
// area and the busy animation.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/AppState.h"
#include "app/CommonSkin.h"
#include "screens/ScreenFrame.h"
#include "screens/update/DLG_CAR_INFO.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/util/UiDebugLog.h"
#include "workflow/controller/ProgressText.h"

namespace screens {
namespace {

using workflow::FormatSize;

constexpr int kPictureX = 64, kPictureY = 220;
constexpr uint32_t kWhite = 0xFFFFFFFF, kValue = 0xFF35FFC4, kHeading = 0xFFE7B687;
constexpr uint32_t kNote = 0xFF94736A, kStatus = 0xFF83382D, kTotalText = 0xFFFF5A00,
                   kCurrentText = 0xFF82382C;
constexpr XRECT kStatusRect{385, 386, 845, 430};
constexpr XRECT kTotalBar{600, 495, 820, 503}, kTotalLine{400, 493, 600, 505}, kCountLine{838, 493, 900, 504};
constexpr XRECT kCurrentBar{600, 477, 820, 485}, kCurrentLine{400, 475, 600, 487};
constexpr XRECT kFolderLine{190, 400, 600, 426};
constexpr size_t kFolderChars = 64;
// Left of the two bar lines, under the back and folder buttons: the file name and the speed.
constexpr XRECT kNameLine{66, 475, 390, 487}, kSpeedLine{66, 493, 390, 505};
// The note keeps its place but may run on to the card's edge rather than be cut.
constexpr XRECT kNoteLine{66, 525, 860, 535};

void Text(XDC& dc, const std::string& text, const XRECT& rect, uint32_t colour, int font,
          unsigned flags = 0) {
    dc.SetFontHeight(font);
    dc.SetTextColor(colour);
    dc.DrawText(text, -1, rect, flags | XDT_VCENTER);
}

std::string Format(const char* format, int value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A percentage above 100 is drawn as 100 and logged.
int Drawn(int percent) {
    if (percent > 100)
        UI_DebugLog("  DrawProgress_current Percent Error: %d \n", percent);
    return workflow::ClampPercent(percent);
}

// At most `count` characters: the end of a long path is the part that tells folders apart.
std::string ShortenChars(const std::string& text, size_t count) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    if (starts.size() <= count)
        return text;
    return "..." + text.substr(starts[starts.size() - (count - 3)]);
}

std::string StatusLine(const workflow::ProgressView& v, int percent) {
    switch (v.state) {
    case workflow::CURRENT_STATE_READY:
        return workflow::UpdateController::DriveSelected() ? "업데이트를 시작해주세요."
                                                           : "다운로드를 시작해주세요.";
    case workflow::CURRENT_STATE_DOWNLOAD_PAUSE:
        return Format("다운로드 일시중지 (%d%%)", percent);
    case workflow::CURRENT_STATE_DOWNLOAD_END:
        return Format("다운로드 완료 (%d%%)", percent);
    case workflow::CURRENT_STATE_FORMAT_START:
        return "포맷 시작";
    case workflow::CURRENT_STATE_FORMAT_END:
        return "포맷 종료";
    case workflow::CURRENT_STATE_COPY_START:
        return Format("복사 중 (%d%%)", percent);
    case workflow::CURRENT_STATE_COPY_END:
        return "복사 완료";
    default:
        return Format("다운로드 중 (%d%%)", percent);
    }
}

} // namespace

void DLG_CAR_INFO::OnPaint(XDC& dc) {
    DrawScreenFrame(dc, TitleBand::Update, Body::Update);
    m_buttons.DrawAll(dc);
    DrawVehicle(dc);
    DrawTexts(dc);
    const workflow::ProgressView v = m_controller.View();
    DrawProgress(dc, v);
    DrawFolder(dc);
    DrawBusy(dc, v);
}

// The folder line shares its row with the centred status line: it is shortened from the front
// until it ends before the status text begins.
void DLG_CAR_INFO::DrawFolder(XDC& dc) {
    dc.SetFontHeight(14);
    const int limit = m_statusLeft - 12;
    std::string text = ShortenChars(m_folder, kFolderChars);
    for (size_t chars = kFolderChars; chars > 8 && kFolderLine.left + dc.MeasureText(text).cx > limit;
         chars -= 2)
        text = ShortenChars(m_folder, chars);
    XRECT line = kFolderLine;
    line.right = std::min(line.right, limit);
    Text(dc, text, line, theme::kMuted, 14);
}

void DLG_CAR_INFO::DrawVehicle(XDC& dc) {
    if (m_hasSubmodelPicture) {
        DrawVehiclePicture(dc, m_submodelPicture);
        return;
    }
    const struct {
        const char* code;
        int picture;
    } builtIn[] = {{"JQ", 42}, {"JW", 43}, {"JX", 39}, {"JZ", 40}};
    for (const auto& b : builtIn) {
        if (m_modelCode.find(b.code) != std::string::npos) {
            if (XBMP* picture = app::VehiclePicture(b.picture))
                picture->Draw(dc, kPictureX, kPictureY);
            return;
        }
    }
}

void DLG_CAR_INFO::DrawTexts(XDC& dc) {
    std::string app, map;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        app = s.latest.app;
        map = s.latest.map;
    }
    Text(dc, "차종:", {384, 232, 484, 252}, kWhite, 14);
    Text(dc, m_modelName, {428, 232, 784, 252}, kValue, 14);
    Text(dc, "모델명:", {484, 232, 584, 252}, kWhite, 14);
    Text(dc, m_submodelName, {539, 232, 884, 252}, kValue, 14);
    Text(dc, "최신 버전정보", {384, 271, 470, 291}, kHeading, 14);
    Text(dc, "소프트웨어 :", {384, 295, 484, 315}, kWhite, 14);
    Text(dc, app, {464, 295, 784, 315}, kValue, 14);
    Text(dc, "지도데이터 :", {384, 315, 484, 335}, kWhite, 14);
    Text(dc, map, {464, 314, 784, 334}, kValue, 14);
    Text(dc, "※ 업데이트는 평균 30~50분 소요됩니다. (PC 및 네트워크 환경에 따라 다를 수 있습니다.)",
         kNoteLine, kNote, 14);
    DrawVersionText(dc);
}

void DLG_CAR_INFO::DrawProgress(XDC& dc, const workflow::ProgressView& v) {
    const bool copying = v.state == workflow::CURRENT_STATE_COPY_START;
    const bool copied = v.state == workflow::CURRENT_STATE_COPY_END;
    const int total = Drawn(copying ? workflow::Percent(v.copiedBytes, v.totalBytes)
                                    : workflow::Percent(v.bytesDone, v.totalBytes));
    const std::string status = StatusLine(v, total);
    Text(dc, status, kStatusRect, kStatus, 18, XDT_HCENTER);
    const int width = static_cast<int>(dc.MeasureText(status).cx);
    m_statusLeft = (kStatusRect.left + kStatusRect.right - width) / 2;
    m_statusRight = m_statusLeft + width;
    const bool downloading = v.state == workflow::CURRENT_STATE_DOWNLOAD_START ||
                             v.state == workflow::CURRENT_STATE_DOWNLOAD_RESUME;
    if (downloading && !v.speedText.empty())
        Text(dc, v.speedText, kSpeedLine, kCurrentText, 13, XDT_RIGHT);

    std::string totalText, countText;
    if (copying) {
        totalText = "전체: " + FormatSize(v.copiedBytes) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.filesCopied) + "/" + std::to_string(v.fileCount);
    } else if (copied) {
        totalText = "용량: " + FormatSize(v.totalBytes) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.fileCount) + "/" + std::to_string(v.fileCount);
    } else {
        totalText = "전체: " + FormatSize(v.bytesDone) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.filesDone) + "/" + std::to_string(v.fileCount);
    }
    Text(dc, totalText, kTotalLine, kTotalText, 14);
    Text(dc, countText, kCountLine, kTotalText, 14);
    DrawThemeProgressBar(dc, kTotalBar, copied ? 100 : total);

    uint64_t bytes = v.fileBytes, size = v.fileTotal;
    std::string name = v.fileName;
    if (copying || copied) {
        size = v.copyFileSize;
        bytes = copied ? v.copyFileSize : v.copyFileBytes;
        name = v.copyFileName;
    }
    const int current = copied ? 100 : Drawn(workflow::Percent(bytes, size));
    char line[160];
    if (copying || copied)
        std::snprintf(line, sizeof line, "%s/%s(%d%%)", FormatSize(bytes).c_str(), FormatSize(size).c_str(),
                      current);
    else
        std::snprintf(line, sizeof line, "현재: %s/%s (%d%%)", FormatSize(bytes).c_str(),
                      FormatSize(size).c_str(), current);
    Text(dc, line, kCurrentLine, kCurrentText, 14);
    DrawThemeProgressBar(dc, kCurrentBar, current);
    if (!name.empty())
        Text(dc, name, kNameLine, kCurrentText, 13, XDT_RIGHT);
}

void DLG_CAR_INFO::DrawBusy(XDC& dc, const workflow::ProgressView& v) {
    const int frames = m_busy.Load() == 1 ? std::max(1, m_busy.Width() / 26) : 1;
    if (v.busyPopup || v.state == 0 || v.state == 4 || v.state == 8 || v.state == 9)
        return;
    // The strip sits right after the status text: the text's measured width, not fixed places per
    // number of digits, decides where, so that it never covers the text in any font.
    const bool shown = v.state == workflow::CURRENT_STATE_DOWNLOAD_START ||
                       v.state == workflow::CURRENT_STATE_DOWNLOAD_RESUME ||
                       v.state == workflow::CURRENT_STATE_DOWNLOAD_PAUSE ||
                       v.state == workflow::CURRENT_STATE_COPY_START;
    const bool advance = v.state != workflow::CURRENT_STATE_DOWNLOAD_PAUSE;
    if (shown)
        m_busy.Draw(dc, m_statusRight + 8, 397, m_busyFrame % frames, 0);
    if (advance)
        m_busyFrame = (m_busyFrame + 1) % frames;
}

} // namespace screens
