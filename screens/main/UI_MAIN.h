#pragma once
// The start screen: while it is shown it fetches the vehicle catalogue (under the wait popup),
// watches for a medium and reads its records, and moves on by itself as soon as the medium
// carries a firmware record. Without one it offers the start button after five seconds.
#include <cstdint>
#include <memory>

#include "media/DriveListSink.h"
#include "media/MediaRecordReader.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"
#include "workflow/WorkerThread.h"

class UI_MAIN : public DLG_BASE {
  public:
    static constexpr int kViewId = 112;
    static constexpr int kStartId = 1000, kHomeId = 1003, kMinimiseId = 1001, kExitId = 1002;
    static constexpr int kAnimationImage = 58, kFrameWidth = 50;
    static constexpr int kAnimationX = 178, kAnimationY = 223;
    static constexpr int kSettleSeconds = 5;

    UI_MAIN();
    ~UI_MAIN() override;

    // What every show resets: the catalogue (fetched again), the five-second deadline, the quit,
    // server-failure and drive-result marks and the animation.
    void ResetForShow();

    int OnShow() override;
    void OnHide() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnKeyDown(int /*key*/) override { return 0; }
    int OnKeyUp(int /*key*/) override { return 0; }
    void OnTick() override;

    // Reads the medium's records not read yet (the main screen's reader); true when the firmware
    // record was read.
    bool ReadMediaVersions();

    // State, for the tests and the leave step.
    bool BodyShown() const { return m_bodyShown; }
    bool Settled() const { return m_settled; }
    bool Fetching() const { return m_fetch != nullptr; }
    int Frame() const { return m_frame; }
    int DriveResult() const { return m_driveResult; }
    bool MediumHasRecord() const { return m_mediumHasRecord; }
    bool VehicleFromMedium() const { return m_vehicleFromMedium; }
    UICC& Body() { return m_body; }
    UICC& TitleBar() { return m_titleBar; }

  private:
    void SetUpButtons();
    void ShowBody(bool on);
    void StartFetch();
    // Returns false when the program is ending (the screen may be gone: touch nothing).
    bool PollFetch();
    bool OfferRetry();
    bool ScanMedium();
    // Returns false when the tick stops here.
    bool CheckMedium();
    void ApplySettleRule();

    UICC m_body;
    UICC m_titleBar;
    XBMP m_animation;
    int m_frame = 0;
    bool m_settled = false;
    bool m_bodyShown = false;
    std::unique_ptr<workflow::WorkerThread> m_fetch;
    bool m_retryShown = false;
    media::ThrowAwayDriveList m_drives; // the invisible list the scan fills
    media::MediaRecordReader m_reader;
    bool m_leave = false;
    bool m_mediumHasRecord = false;
    bool m_vehicleFromMedium = false;
    uint32_t m_deadline = 0; // tick count; 0: not started
    bool m_quitRequested = false;
    int m_driveResult = -1; // −1 not known, 0 no usable medium, 1 usable
    bool m_sdMessageAllowed = false;
};
