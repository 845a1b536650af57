// DLG_CAR_INFO's painting: frame, buttons, the vehicle and its versions, the notes, the progress
// area and the busy animation.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/AppState.h"
#include "base/DebugLog.h"
#include "media/ChosenDrives.h"
#include "media/MediumRecordsRead.h"
#include "screens/CommonSkin.h"
#include "screens/ScreenFrame.h"
#include "screens/ShownPath.h"
#include "screens/update/DLG_CAR_INFO.h"
#include "service/UpdateFacts.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "workflow/controller/ProgressText.h"

namespace screens {
namespace {

using workflow::FormatSize;

constexpr int kPictureX = 64, kPictureY = 220;
constexpr XRECT kStatusRect{385, 386, 845, 430};
// The two bar lines, each inside the progress card (which ends at x 860): the text right-aligned
// before its bar, the bar, and the file count right-aligned after it, so that no number runs into
// the bar or past the card's edge whatever its width.
constexpr int kBarTextLeft = 392, kBarLeft = 604, kBarRight = 774, kCountRight = 848, kBarGap = 8;
constexpr int kTotalTop = 493, kCurrentTop = 475, kLineHeight = 12, kBarInset = 2;
constexpr int kBarFont = 14, kSmallestBarFont = 11;
constexpr XRECT kFolderLine{190, 400, 600, 426};
constexpr size_t kFolderChars = 64;
// Left of the current-file line, under the back and folder buttons: the file name.
constexpr XRECT kNameLine{66, 475, 384, 487};
// The fixed note, or the live estimate once the download has one; inside the progress card.
constexpr XRECT kNoteLine{66, 512, 848, 526};
constexpr const char* kTextUpToDate = "이동식 저장매체의 지도는 이미 최신 데이터로 업데이트 되었습니다.";
constexpr int kStatusFont = 18;
constexpr const char* kFixedNote =
    "※ 업데이트는 평균 30~50분 소요됩니다. (PC 및 네트워크 환경에 따라 다를 수 있습니다.)";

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

// The largest font (from `font` down) at which the text fits the width.
int FittingFont(XDC& dc, const std::string& text, int width, int font) {
    for (; font > kSmallestBarFont; --font) {
        dc.SetFontHeight(font);
        if (dc.MeasureText(text).cx <= width)
            break;
    }
    return font;
}

// One bar line: its text right-aligned before the bar, the bar, its count after the bar.
void BarLine(XDC& dc, int top, const std::string& text, uint32_t colour, int percent,
             const std::string& count) {
    const XRECT textRect{kBarTextLeft, top, kBarLeft - kBarGap, top + kLineHeight};
    Text(dc, text, textRect, colour, FittingFont(dc, text, textRect.right - textRect.left, kBarFont),
         XDT_RIGHT);
    DrawThemeProgressBar(dc, XRECT{kBarLeft, top + kBarInset, kBarRight, top + kLineHeight - kBarInset},
                         percent);
    if (!count.empty()) {
        const XRECT countRect{kBarRight + kBarGap, top, kCountRight, top + kLineHeight};
        Text(dc, count, countRect, theme::kTotalText,
             FittingFont(dc, count, countRect.right - countRect.left, kBarFont), XDT_RIGHT);
    }
}

// The speed text reads "5.00 MB/sec,  16초": speed, then the time left.
std::string NoteLine(const workflow::ProgressView& v) {
    const bool downloading = v.state == workflow::CURRENT_STATE_DOWNLOAD_START ||
                             v.state == workflow::CURRENT_STATE_DOWNLOAD_RESUME ||
                             (v.state == workflow::CURRENT_STATE_COPY_START && v.verifying);
    const size_t comma = v.speedText.find(',');
    if (!downloading || comma == std::string::npos)
        return kFixedNote;
    const size_t left = v.speedText.find_first_not_of(' ', comma + 1);
    const std::string remaining = left == std::string::npos ? std::string() : v.speedText.substr(left);
    return "※ 남은 시간 약 " + remaining + " (" + v.speedText.substr(0, comma) + ")";
}

// Why the download stands: the user's pause, a failed transfer about to be retried, or one that
// waits for the user.
std::string PausedLine(const workflow::ProgressView& v, int percent) {
    char text[160];
    switch (v.pause) {
    case workflow::PauseCause::kRetrying:
        if (v.retryInSeconds > 0)
            std::snprintf(text, sizeof text, "연결이 끊겨 %d초 후 이어받습니다 (%d/3)", v.retryInSeconds,
                          v.retry);
        else
            std::snprintf(text, sizeof text, "연결이 끊겨 다시 연결하는 중입니다 (%d/3)", v.retry);
        return text;
    case workflow::PauseCause::kFailed:
        return Format("다운로드 중단 (%d%%) - 이어받기를 눌러 주세요", percent);
    case workflow::PauseCause::kUser:
        break;
    }
    return Format("다운로드 일시중지 (%d%%)", percent);
}

std::string StatusLine(const workflow::ProgressView& v, int percent) {
    switch (v.state) {
    case workflow::CURRENT_STATE_READY:
        if (v.upToDate)
            return kTextUpToDate;
        return v.hasMedium ? "업데이트를 시작해주세요." : "다운로드를 시작해주세요.";
    case workflow::CURRENT_STATE_DOWNLOAD_PAUSE:
        return PausedLine(v, percent);
    case workflow::CURRENT_STATE_DOWNLOAD_END:
        return Format("다운로드 완료 (%d%%)", percent);
    case workflow::CURRENT_STATE_FORMAT_START:
        return "포맷 시작";
    case workflow::CURRENT_STATE_FORMAT_END:
        return "포맷 종료";
    case workflow::CURRENT_STATE_COPY_START:
        return Format(v.verifying ? "검증 중 (%d%%)" : "복사 중 (%d%%)", percent);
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
    Text(dc, NoteLine(v), kNoteLine, theme::kNote, 14);
    DrawFolder(dc);
    DrawBusy(dc, v);
}

// The folder line shares its row with the centred status line: it is shortened from the front
// until it ends before the status text begins.
void DLG_CAR_INFO::DrawFolder(XDC& dc) {
    dc.SetFontHeight(14);
    const int limit = m_statusLeft - 12;
    const std::string folder = ShownFolder(m_folder);
    std::string text = ShortenChars(folder, kFolderChars);
    for (size_t chars = kFolderChars; chars > 8 && kFolderLine.left + dc.MeasureText(text).cx > limit;
         chars -= 2)
        text = ShortenChars(folder, chars);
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

// The versions as a small table: what the medium holds beside what the server offers, so that
// the user sees what the update will change before starting it.
void DLG_CAR_INFO::DrawTexts(XDC& dc) {
    std::string firmware, map, mediumFirmware, mediumMap;
    bool medium = false;
    {
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the selected drive
        medium = !d.selectedDrive.empty();
    }
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the latest versions
        firmware = f.latest.firmware;
        map = f.latest.map;
    }
    {
        media::MediumRecordsRead& s = media::RecordsRead();
        std::lock_guard lock(s.mutex); // the medium's records
        mediumFirmware = s.firmwareVersion;
        mediumMap = s.mapVersion;
    }
    Text(dc, "차종:", {384, 232, 484, 252}, theme::kWhite, 14);
    Text(dc, m_modelName, {428, 232, 784, 252}, theme::kAccent, 14);
    Text(dc, "모델명:", {484, 232, 584, 252}, theme::kWhite, 14);
    Text(dc, m_submodelName, {539, 232, 884, 252}, theme::kAccent, 14);
    constexpr int kLabel = 384, kCurrent = 464, kLatest = 666, kRight = 862;
    Text(dc, "버전정보", {kLabel, 271, kCurrent, 291}, theme::kHeading, 14);
    Text(dc, "이동식 저장매체", {kCurrent, 271, kLatest, 291}, theme::kHeading, 14);
    Text(dc, "최신", {kLatest, 271, kRight, 291}, theme::kHeading, 14);
    const struct {
        const char* label;
        std::string current, latest;
        int top;
    } rows[] = {{"소프트웨어 :", medium ? mediumFirmware : "-", firmware, 295},
                {"지도데이터 :", medium ? mediumMap : "-", map, 315}};
    for (const auto& row : rows) {
        Text(dc, row.label, {kLabel, row.top, kCurrent, row.top + 20}, theme::kWhite, 14);
        const int currentWidth = kLatest - kCurrent - 8, latestWidth = kRight - kLatest;
        Text(dc, row.current.empty() ? "-" : row.current, {kCurrent, row.top, kLatest - 8, row.top + 20},
             theme::kWhite, FittingFont(dc, row.current, currentWidth, 14));
        Text(dc, row.latest, {kLatest, row.top, kRight, row.top + 20}, theme::kAccent,
             FittingFont(dc, row.latest, latestWidth, 14));
    }
    DrawVersionText(dc);
}

void DLG_CAR_INFO::DrawProgress(XDC& dc, const workflow::ProgressView& v) {
    const bool copying = v.state == workflow::CURRENT_STATE_COPY_START;
    const bool copied = v.state == workflow::CURRENT_STATE_COPY_END;
    const bool verifying = copying && v.verifying;
    const uint64_t copyPhaseBytes = verifying ? v.verifiedBytes : v.copiedBytes;
    const int total = Drawn(copying ? workflow::Percent(copyPhaseBytes, v.totalBytes)
                                    : workflow::Percent(v.bytesDone, v.totalBytes));
    // A long status (why the download stands, a current medium) is set smaller, never cut.
    const std::string status = StatusLine(v, total);
    Text(dc, status, kStatusRect, theme::kStatus,
         FittingFont(dc, status, kStatusRect.right - kStatusRect.left, kStatusFont), XDT_HCENTER);
    const int width = static_cast<int>(dc.MeasureText(status).cx);
    m_statusLeft = (kStatusRect.left + kStatusRect.right - width) / 2;
    m_statusRight = m_statusLeft + width;

    std::string totalText, countText;
    if (copying) {
        totalText =
            (verifying ? "검증: " : "전체: ") + FormatSize(copyPhaseBytes) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.filesCopied) + "/" + std::to_string(v.fileCount);
    } else if (copied) {
        totalText = "용량: " + FormatSize(v.totalBytes) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.fileCount) + "/" + std::to_string(v.fileCount);
    } else {
        totalText = "전체: " + FormatSize(v.bytesDone) + "/" + FormatSize(v.totalBytes);
        countText = std::to_string(v.filesDone) + "/" + std::to_string(v.fileCount);
    }
    BarLine(dc, kTotalTop, totalText, theme::kTotalText, copied ? 100 : total, countText);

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
    BarLine(dc, kCurrentTop, line, theme::kCurrentText, current, "");
    if (!name.empty())
        Text(dc, ShownPath(name), kNameLine, theme::kCurrentText, 13, XDT_RIGHT);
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
    // It turns only while data moves: a stalled or paused download shows it standing.
    const bool advance = v.moving;
    if (shown)
        m_busy.Draw(dc, m_statusRight + 8, 397, m_busyFrame % frames, 0);
    if (advance)
        m_busyFrame = (m_busyFrame + 1) % frames;
}

} // namespace screens
