#pragma once
// The start screen: it draws the frame, the waiting animation and, once the start controller says
// so, the start button; its ticks go to the controller (workflow/start), which fetches the
// catalogue, watches for a medium and decides when the screen leaves.
#include "uikit/draw/XBMP.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"
#include "workflow/start/StartController.h"

class UI_MAIN : public DLG_BASE {
  public:
    static constexpr int kViewId = 112;
    static constexpr int kStartId = 1000, kHomeId = 1003, kMinimiseId = 1001, kExitId = 1002;
    static constexpr int kAnimationImage = 58, kFrameWidth = 50;
    static constexpr int kAnimationX = 178, kAnimationY = 223;

    UI_MAIN();

    // What every show resets: the controller's run and the animation.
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

    // State, for the tests.
    bool BodyShown() const { return m_bodyShown; }
    bool Settled() const { return m_start.Settled(); }
    bool Fetching() const { return m_start.Fetching(); }
    int Frame() const { return m_frame; }
    int DriveResult() const { return m_start.DriveResult(); }
    UICC& Body() { return m_body; }
    UICC& TitleBar() { return m_titleBar; }

  private:
    workflow::StartUiHooks ControllerHooks();
    void SetUpButtons();
    void ShowBody(bool on);
    void Leave(workflow::StartExit exit);

    UICC m_body;
    UICC m_titleBar;
    XBMP m_animation;
    int m_frame = 0;
    bool m_bodyShown = false;
    workflow::StartController m_start;
};
