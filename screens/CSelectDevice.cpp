/*
 * Shows a modal dialog that lists drives and hands back the chosen one as text such as "E:".
 * DoModal lays the dialog out, shows it, fills the list and runs the modal loop; clicks and keys
 * end in ChooseClicked or AllDrivesClicked, and ending the modal loop gives DoModal its result.
 * Widgets and drawing use coordinates relative to the dialog's corner, so the mouse handlers
 * subtract m_left and m_top. m_filling keeps a device change from refilling the list during a
 * fill.
 */
#include "screens/CSelectDevice.h"

#include <algorithm>
#include <iterator>

#include "media/ChosenDrives.h"
#include "platform/Volumes.h"
#include "screens/ShownPath.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XTheme.h"
#include "uikit/views/UiDibCompose.h"
#include "uikit/views/UiViews.h"

namespace {

constexpr int kTitleBand = 54;
constexpr XRECT kGroupBox{20, 76, 500, 364};
constexpr int kPromptTop = 96, kPromptLine = 26;
// The rows end at 180 + 5 × 33 = 345 and the list's right edge is 25 + 470 = 495, both inside
// kGroupBox, which ends at 364 and 500.
constexpr int kListLeft = 25, kListTop = 180, kListWidth = 470, kListRows = 5, kListRowH = 33,
              kListGap = 0; // the rows of the list picture
constexpr int kScrollBarWidth = 18;
constexpr int kCheckTop = 376, kCheckW = 360, kCheckH = 24, kCheckImage = 13, kCheckCell = 21;
constexpr int kButtonImage = 45, kButtonW = 210, kButtonH = 50, kButtonTop = kCheckTop + 42;
constexpr int kTitleFont = 22, kTextFont = 19, kButtonFont = 20;
constexpr unsigned kLeftMiddle = XDT_VCENTER;
constexpr unsigned kCentred = XDT_HCENTER | XDT_VCENTER;
constexpr int kKeyEnter = 13, kKeyEscape = 27;

// Broken between words: a line never splits one.
const char* const kPrompt[] = {"메모리카드가 꽂혀 있는 이동식 디스크의", "드라이브명을 선택하십시오."};

} // namespace

CSelectDevice::CSelectDevice() : UI_VW(kViewId) {
    SetOverlay(true);
}

void CSelectDevice::InitDialog() {
    // Without a screen buffer the dialog is centred in 900 × 600, the size of the main window.
    const int screenW = Screen_GetDC() != nullptr ? Screen_Width() : 900;
    const int screenH = Screen_GetDC() != nullptr ? Screen_Height() : 600;
    m_left = (screenW - kWidth) / 2;
    m_top = (screenH - kHeight) / 2;
    SetRect(XRECT{m_left, m_top, m_left + kWidth, m_top + kHeight});
    m_dib.Create(kWidth, kHeight);

    m_list.Attach(this, kListId);
    m_list.SetScrollBarWidth(kScrollBarWidth);
    m_list.Layout(kListRows, kListLeft, kListTop, kListWidth, kListRowH, kListGap, XDT_VCENTER);
    m_list.SetFontHeightAll(kTextFont);

    // Emptied first, so that laying the dialog out again does not add the same buttons twice.
    m_buttons.RemoveAll();
    m_buttons.Attach(this);
    const int choose = m_buttons.AddAt(IDOK, kButtonImage, UI_VISIBLE | UI_ENABLED, (kWidth - kButtonW) / 2,
                                       kButtonTop, kButtonW, kButtonH);
    m_buttons.SetImage(choose, kButtonImage, kButtonW, kButtonH);
    m_buttons.SetLabel(choose, "선 택");
    m_buttons.SetAlign(choose, kCentred, 0);
    m_buttons.SetFontHeight(choose, kButtonFont);
    m_buttons.SetTextColour(choose, -1, theme::kWhite);
    m_buttons.SetTextColour(choose, 2, theme::kAccent);
    // Present for the dialog's sake but never shown: the dialog has no cancel button.
    m_buttons.AddAt(IDCANCEL, 0, 0, 0, 0, 0, 0);

    const int box = m_buttons.AddAt(kAllDrivesId, kCheckImage, UI_VISIBLE | UI_ENABLED | UI_TOGGLE, kListLeft,
                                    kCheckTop, kCheckW, kCheckH);
    m_buttons.SetImage(box, kCheckImage, kCheckCell, kCheckCell);
    // Centres the 21-pixel cell in the 24-pixel row: (24 − 21) / 2 gives 1 pixel from the top.
    m_buttons.SetImageOffset(box, 0, (kCheckH - kCheckCell) / 2);
    m_buttons.SetCell(box, 4, 0); // pressed while off: still off
    m_buttons.SetCell(box, 5, 2); // pressed while on
    m_buttons.SetLabel(box, "전체 드라이브를 조회합니다.");
    m_buttons.SetAlign(box, kLeftMiddle, kCheckCell + 10);
    m_buttons.SetFontHeight(box, kTextFont);
    m_buttons.SetTextColour(box, -1, theme::kWhite);
    // The tick starts from the shared setting, which AllDrivesClicked writes back, so it carries
    // over to the next time the dialog opens.
    m_buttons.SetFlags(box, UI_CHECKED, media::Drives().allDrives.load() != 0);
}

bool CSelectDevice::AllDrivesTicked() const {
    const UIBTN* box = m_buttons.ItemById(kAllDrivesId);
    return box != nullptr && box->Has(UI_CHECKED);
}

void CSelectDevice::ShowEntries(const std::vector<media::SelectDeviceEntry>& entries) {
    // The selection is remembered by drive letter, since positions shift, and must be read before
    // ResetItems. With F chosen from E and F, removing E leaves F selected at index 0; removing F
    // instead falls back to the first row, E. An empty list selects −1.
    const int current = m_list.Current();
    const char chosen = current >= 0 ? static_cast<char>(m_list.ItemData(current)) : 0;
    m_entries = entries;
    m_list.ResetItems();
    int keep = entries.empty() ? -1 : 0;
    for (const media::SelectDeviceEntry& entry : entries) {
        const int index = m_list.AddItem(RowText(entry), entry.letter);
        if (entry.letter == chosen)
            keep = index;
    }
    m_list.SetCurrent(keep);
    Invalidate();
}

// "E: [NAVI]  14.83 GB 드라이브에 설치": the drive as the user knows it, and what choosing it does.
std::string CSelectDevice::RowText(const media::SelectDeviceEntry& entry) {
    const std::string root = std::string(1, entry.letter) + ":\\";
    std::string label;
    platform::FreeSpace space;
    platform::GetVolumeLabel(root, label);
    // A drive whose size cannot be read still gets a row, only without the size.
    if (platform::GetFreeSpace(root, space) != platform::kOk)
        return screens::ShownDrive(root, label) + " 드라이브에 설치";
    return screens::ShownDriveRow(root, label, space.total) + " 드라이브에 설치";
}

// The rows are replaced even when no drive was found, so an old one cannot be chosen. False means
// either that no drive was found or that a fill was already under way.
bool CSelectDevice::FillList(bool withMessages) {
    // A drive change announced while the no-drive message is up must not fill the list twice.
    if (m_filling)
        return false;
    m_filling = true;
    std::vector<media::SelectDeviceEntry> entries;
    const bool any = media::FillSelectDeviceList(entries, AllDrivesTicked(), withMessages);
    ShowEntries(entries);
    m_filling = false;
    return any;
}

void CSelectDevice::RefreshOnDeviceChange() {
    if (m_filling)
        return;
    std::vector<media::SelectDeviceEntry> now;
    // Looked up without messages, so that plugging or pulling a drive does not raise a message box
    // by itself.
    media::FillSelectDeviceList(now, AllDrivesTicked(), false);
    // The sizes are compared first because std::equal reads as many items from m_entries as now
    // holds. With E now and E, F before, 1 differs from 2 and the list is filled again; equal
    // letters in the same order leave the list and its selection alone.
    const bool same = now.size() == m_entries.size() &&
                      std::equal(now.begin(), now.end(), m_entries.begin(),
                                 [](const auto& a, const auto& b) { return a.letter == b.letter; });
    if (!same)
        FillList(false);
}

void CSelectDevice::AllDrivesClicked() {
    const int box = m_buttons.FindById(kAllDrivesId);
    // The tick is flipped before it is stored and before FillList reads it; in another order the
    // list would follow the old setting.
    m_buttons.SetFlags(box, UI_CHECKED, !AllDrivesTicked());
    media::Drives().allDrives.store(AllDrivesTicked() ? 1 : 0);
    FillList(true);
}

bool CSelectDevice::ChooseClicked() {
    const int current = m_list.Current();
    // Row data of 0 stands for no drive, so neither an empty selection nor such a row can be
    // accepted.
    if (current < 0 || m_list.ItemData(current) == 0)
        return false;
    const char letter = static_cast<char>(m_list.ItemData(current));
    // A refused drive leaves the dialog open for another choice.
    if (!media::AcceptChosenDrive(letter, AllDrivesTicked())) {
        Invalidate();
        return false;
    }
    // Set before the modal loop ends, because ShowSelectDeviceDialog reads it as soon as DoModal
    // returns.
    m_driveText = std::string(1, letter) + ":";
    if (IsModalRunning())
        UI_EndModal(this, IDOK);
    return true;
}

void CSelectDevice::Render(XDC& dc) {
    dc.FillRoundRect(XRECT{0, 0, kWidth, kHeight}, 12, theme::kNavy800);
    dc.FillRoundRect(XRECT{0, 0, kWidth, kTitleBand}, 12, theme::kNavy600);
    // Squares off the title band's lower corners: the strip from 40 to 54 covers the corners of
    // radius 12.
    dc.FillRect(XRECT{0, kTitleBand - 14, kWidth, kTitleBand}, theme::kNavy600);
    dc.SetFontHeight(kTitleFont);
    dc.SetTextColor(theme::kWhite);
    dc.DrawText("메모리카드 드라이브 선택...", -1, XRECT{24, 0, kWidth - 24, kTitleBand}, kLeftMiddle, 0);

    // The group box: a frame whose caption interrupts its top line.
    dc.FillRoundRect(kGroupBox, 8, theme::kNavyLine);
    // Filling again one pixel further in, with radius 7 instead of 8, leaves a one-pixel frame of
    // the first colour.
    dc.FillRoundRect(XRECT{kGroupBox.left + 1, kGroupBox.top + 1, kGroupBox.right - 1, kGroupBox.bottom - 1},
                     7, theme::kNavy800);
    dc.SetFontHeight(kTextFont);
    const char* const caption = "이동식 드라이브 선택:";
    const XSIZE captionSize = dc.MeasureText(caption);
    // The width is the measured text plus 12, which leaves 6 pixels on each side of the centred
    // caption. It runs from 64 to 88, centred on the frame's top line at 76, and the fill below
    // hides that piece of the line. The font must be set before measuring.
    const XRECT captionRect{kGroupBox.left + 14, kGroupBox.top - 12, kGroupBox.left + 26 + captionSize.cx,
                            kGroupBox.top + 12};
    dc.FillRect(captionRect, theme::kNavy800);
    dc.SetTextColor(theme::kAccent);
    dc.DrawText(caption, -1, captionRect, kCentred, 0);
    dc.SetTextColor(theme::kWhite);
    for (int i = 0; i < static_cast<int>(std::size(kPrompt)); ++i) {
        const int top = kPromptTop + i * kPromptLine;
        dc.DrawText(kPrompt[i], -1, XRECT{kListLeft + 8, top, kListLeft + kListWidth, top + kPromptLine},
                    kLeftMiddle, 0);
    }
    m_list.DrawAll(dc);
    m_buttons.DrawAll(dc);
}

void CSelectDevice::OnPaint(XDC& dc) {
    UI_PaintThroughDib(m_dib, m_dc, dc, m_left, m_top, [this](XDC& own) { Render(own); });
}

void CSelectDevice::Invalidate() {
    // Rect() is in screen coordinates, as InitDialog set it, so only the dialog's own area is
    // marked for painting.
    XRECT r = Rect();
    Screen_Invalidate(&r);
}

int CSelectDevice::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK)
        return 0;
    if (widgetId == kAllDrivesId) {
        AllDrivesClicked();
        return 1;
    }
    if (widgetId == IDOK) {
        // The click counts as handled even when the choice is refused.
        ChooseClicked();
        return 1;
    }
    return 0;
}

int CSelectDevice::OnMouseDown(int x, int y, int /*buttons*/) {
    // The list is tried first, and the buttons see the press only if it took nothing. A press at
    // m_left + 25, m_top + 180 becomes 25, 180, the list's top left corner. When neither takes it,
    // no button stays pressed.
    if (m_list.MouseDown(x - m_left, y - m_top) == 0 && m_buttons.MouseDown(x - m_left, y - m_top) == 0)
        m_buttons.SetFlagsAll(UI_PRESSED, false);
    Invalidate();
    return 1;
}

int CSelectDevice::OnMouseUp(int x, int y, int /*buttons*/) {
    // A pointer the list holds is released to the list wherever it is, so a drag that ends over
    // the choose button does not click it.
    if (m_list.HoldsPointer()) {
        m_list.MouseUp(x - m_left, y - m_top);
    } else if (m_buttons.MouseUp(x - m_left, y - m_top) == 0) {
        m_buttons.SetFlagsAll(UI_PRESSED, false);
    }
    Invalidate();
    return 1;
}

int CSelectDevice::OnMouseMove(int x, int y, int /*buttons*/) {
    if (!m_list.HoldsPointer())
        return 0;
    m_list.MouseMove(x - m_left, y - m_top);
    Invalidate();
    return 1;
}

// Enter chooses; Escape gives up (the dialog shows no cancel button, but a keyboard user needs
// a way out, and the caller treats giving up like a cancelled choice).
int CSelectDevice::OnKeyDown(int key) {
    m_keyDown = key;
    return 1;
}

int CSelectDevice::OnKeyUp(int key) {
    const bool matched = key == m_keyDown;
    // Forgotten on every release. A release whose press went elsewhere, such as the Enter that
    // opened this dialog, therefore does nothing here.
    m_keyDown = 0;
    if (!matched)
        return 0;
    if (key == kKeyEnter) {
        ChooseClicked();
        return 1;
    }
    if (key == kKeyEscape && IsModalRunning()) {
        UI_EndModal(this, IDCANCEL);
        return 1;
    }
    return 0;
}

int CSelectDevice::DoModal() {
    // The layout comes first because FillList needs the list and reads the tick box. The dialog is
    // shown before the list is filled, so a message about missing drives comes up with the dialog
    // already there. The modal loop starts even with an empty list, which lets the user tick all
    // drives or press Escape.
    InitDialog();
    UI_VW* previous = UI_GetCurrent();
    UI_Show(this, previous);
    FillList(true);
    const int result = UI_DoModal(this, previous);
    UI_HideModalPopup(this, previous);
    return result;
}

bool ShowSelectDeviceDialog(std::string& driveText) {
    CSelectDevice dialog;
    // When the user gives up, driveText keeps what the caller put in it.
    if (dialog.DoModal() != CSelectDevice::IDOK)
        return false;
    driveText = dialog.DriveText();
    return true;
}
