#pragma once
// The drive selection dialog: a modal popup over the current screen that lists the drives an
// update can go to ("E: 드라이브에 설치"), with the "전체 드라이브를 조회합니다." check box that
// adds the fixed drives and the "선 택" button that checks the chosen drive. It ends with the
// drive text ("E:") or gives up (Escape, the program quitting). The list follows drives that
// come and go while it is open. User-interface thread only.
#include <string>
#include <vector>

#include "media/SelectDeviceRules.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"
#include "uikit/views/UI_VW.h"
#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UILIST.h"

class CSelectDevice : public UI_VW {
  public:
    static constexpr int kViewId = 139;
    static constexpr int kListId = 1000;
    static constexpr int kAllDrivesId = 1002;
    static constexpr int IDOK = 1, IDCANCEL = 2;
    static constexpr int kWidth = 520, kHeight = 470;

    CSelectDevice();

    // Lays the dialog out centred on the screen buffer; the box takes the chosen drives' all-drives flag.
    void InitDialog();
    // Refills the list from the drives present; the previously chosen drive stays chosen while it
    // is listed, else the first entry is. A call while a fill runs returns false at once; false
    // too when nothing could be listed (after the "장치인식 실패" message when asked for).
    bool FillList(bool withMessages);
    // The check box was clicked: the flag follows it and the list is refilled.
    void AllDrivesClicked();
    // "선 택": checks the chosen drive; true when it was accepted (the dialog then ends with IDOK).
    bool ChooseClicked();
    // Refills the list when the drives it would show differ from the ones it shows.
    void RefreshOnDeviceChange();

    // Shows the dialog over the current view until it ends; IDOK with DriveText() or IDCANCEL
    // (0 when the program quit meanwhile).
    int DoModal();
    const std::string& DriveText() const { return m_driveText; }

    UILIST& List() { return m_list; }
    UICC& Buttons() { return m_buttons; }
    bool AllDrivesTicked() const;
    int Left() const { return m_left; }
    // The row of one entry: drive letter, label and size, then what choosing it does.
    static std::string RowText(const media::SelectDeviceEntry& entry);
    int Top() const { return m_top; }
    // Draws the dialog in its own coordinates (0, 0 at its top-left corner).
    void Render(XDC& dc);

    void OnHide() override {}
    void OnPaint(XDC& dc) override;
    void OnTick() override { RefreshOnDeviceChange(); }
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnMouseMove(int x, int y, int buttons) override;
    int OnKeyDown(int key) override;
    int OnKeyUp(int key) override;

  private:
    void Invalidate();
    void ShowEntries(const std::vector<media::SelectDeviceEntry>& entries);

    XDC m_dc;
    XDIB m_dib;
    UICC m_buttons;
    UILIST m_list;
    std::vector<media::SelectDeviceEntry> m_entries;
    std::string m_driveText;
    bool m_filling = false;
    int m_left = 0, m_top = 0;
    int m_keyDown = 0;
};

// The dialog as the media layer asks for it: true with the chosen drive text ("E:").
bool ShowSelectDeviceDialog(std::string& driveText);
