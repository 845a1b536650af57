#pragma once
// The drive chooser: shown instead of the start screen when two or more removable drives are
// plugged in. A drop-down selector lists the drives; OK takes the chosen one and goes on to the
// start screen. One second after it is created it checks the install drive and, the first time
// in a run, lets the drive selection dialog take over.
#include <string>

#include "screens/chooser/ChooserDriveList.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UILIST.h"

class UI_SPLASH : public DLG_BASE {
  public:
    static constexpr int kViewId = 101;
    static constexpr int kCaptionId = 1101, kFieldId = 1100, kChooseId = 1200, kListId = 1300, kOkId = 1;
    static constexpr int kHomeId = 1003, kMinimiseId = 1001, kExitId = 1002;
    static constexpr uint32_t kTimerId = 10101;
    static constexpr int kTimerMs = 1000;
    static constexpr int kListRows = 5, kRowHeight = 25;

    UI_SPLASH();
    ~UI_SPLASH() override;

    // Closes the chooser and goes on to the start screen; nothing when it is gone already.
    static void Leave();

    // Rescans the drives into the list; the first becomes current and shows in the field.
    int RefreshDrives();
    // The one-shot install-drive check (armed on creation, disarmed when it fires or the
    // chooser goes).
    void ArmTimer();
    void DisarmTimer();
    bool TimerArmed() const { return m_timerArmed; }

    bool ListOpen() const { return m_listOpen; }
    void SetListOpen(bool open);
    std::string FieldText() const;
    UILIST& List() { return m_list; }
    ChooserDriveList& Drives() { return m_drives; }
    // The rectangle the list takes when open, and the OK button's.
    XRECT ListRect() const;
    XRECT OkRect() const;

    int OnShow() override;
    void OnHide() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnMouseMove(int x, int y, int buttons) override;
    int OnKeyDown(int /*key*/) override { return 0; }
    int OnKeyUp(int /*key*/) override { return 0; }

  private:
    void BuildSelector();
    void BuildOk();
    void ShowCurrentInField();
    void SelectCurrentDrive();

    UICC m_selector;
    UILIST m_list;
    UICC m_ok;
    UICC m_titleBar;
    ChooserDriveList m_drives{m_list};
    bool m_listOpen = false;
    bool m_timerArmed = false;
};
