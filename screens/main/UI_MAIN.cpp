/*
 * Runs the start screen as a shell around a StartController. Ticks go in through OnTick, and the
 * controller acts back through the hooks made in ControllerHooks, which open popups, show the
 * start button or leave the screen. A show first resets the controller's run; OnShow then builds
 * the widgets and reports Shown. Body and title bar are separate containers, so the title bar
 * stays enabled while the body is hidden.
 */
#include "screens/main/UI_MAIN.h"

#include <string>

#include "app/Settings.h"
#include "app/Shell.h"
#include "base/DebugLog.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "screens/main/MainScreenHooks.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/widgets/UiWidgetDefs.h"

namespace {

constexpr uint32_t kShownFlags = UI_VISIBLE | UI_ENABLED;
constexpr int kButtonFont = 20;
constexpr screens::TitleBarIds kTitleBar{UI_MAIN::kHomeId, UI_MAIN::kMinimiseId, UI_MAIN::kExitId};

workflow::StartServices ControllerServices() {
    workflow::StartServices services = workflow::DefaultStartServices();
    // An empty hook keeps the default routine. The hook is read while the controller is being
    // constructed, so setting it later does not change a screen that already exists.
    if (screens::MainHooks().fetchCatalogue) {
        services.fetchCatalogue = screens::MainHooks().fetchCatalogue;
    }
    return services;
}

} // namespace

// The hooks capture this during construction. m_start is the last member declared, so the
// containers and flags the hooks reach already exist.
UI_MAIN::UI_MAIN() : DLG_BASE(kViewId), m_start(ControllerHooks(), ControllerServices()) {}

workflow::StartUiHooks UI_MAIN::ControllerHooks() {
    workflow::StartUiHooks h;
    h.openServerWait = [](const std::string& line1, const std::string& line2) {
        screens::OpenWaitPopup(line1, line2, screens::WaitClose::AsksToQuit);
    };
    h.setWaitTexts = [](const std::string& line1, const std::string& line2) {
        screens::SetWaitTexts(line1, line2);
    };
    h.closeWait = [] { screens::CloseWaitPopup(); };
    h.askRetry = [](const std::string& title, const std::string& text) {
        // MainHooks is asked at call time, so a hook replaced after construction still takes
        // effect here.
        return screens::MainHooks().askRetry(title, text);
    };
    h.tellNoMedium = [](const std::string& title, const std::string& text) {
        return screens::MainHooks().popupMessage(text, title, 0) == CMessageBoxDlg::IDOK;
    };
    h.showStartButton = [this](bool shown) { ShowBody(shown); };
    h.repaint = [] { Screen_Invalidate(nullptr); };
    h.leave = [this](workflow::StartExit exit) { Leave(exit); };
    h.endProgram = [] { screens::MainHooks().endProgram(); };
    return h;
}

void UI_MAIN::ResetForShow() {
    m_start.Reset();
    m_frame = 0;
}

int UI_MAIN::OnShow() {
    DLG_BASE::OnShow();
    base::LogBoth(" %s : %s", "PrivateBuild", std::to_string(app::ProgramVersion()).c_str());
    SetUpButtons();
    m_animation.SetPackImage(kAnimationImage, kFrameWidth, 0);
    m_animation.Load();
    // Told last, so that a hook the controller calls finds the widgets already built.
    m_start.Shown();
    return 1;
}

void UI_MAIN::SetUpButtons() {
    // Emptied before filling, so that a repeated show does not add the same buttons twice.
    m_body.RemoveAll();
    m_body.Attach(this, 1);
    m_body.AddAt(kStartId, 21, kShownFlags, 325, 397, 252, 62);
    m_body.AddAt(kExitId, 16, kShownFlags, 400, 543, 100, 57);
    m_titleBar.RemoveAll();
    m_titleBar.Attach(this, 2);
    screens::AddTitleBarButtons(m_titleBar, kTitleBar);
    for (UICC* container : {&m_body, &m_titleBar}) {
        container->SetFontHeightAll(kButtonFont);
        container->SetTextColourAll(theme::kBlack);
    }
    ShowBody(false);
    m_titleBar.SetEnabled(true);
}

void UI_MAIN::ShowBody(bool on) {
    // The flag alone does not decide: if the container is enabled while m_bodyShown is false,
    // ShowBody(false) still goes through and disables it.
    if (m_bodyShown == on && m_body.IsEnabled() == on) {
        return;
    }
    m_bodyShown = on;
    m_body.SetEnabled(on);
    m_body.SetFlagsAll(UI_VISIBLE, on);
    Screen_Invalidate(nullptr);
}

void UI_MAIN::OnHide() {
    m_animation.Unload();
    m_body.RemoveAll();
    m_titleBar.RemoveAll();
    m_bodyShown = false;
}

void UI_MAIN::OnPaint(XDC& dc) {
    screens::DrawScreenFrame(dc, screens::TitleBand::Start, screens::Body::Start);
    dc.SetPen(1, theme::kPen);
    screens::DrawVersionText(dc);
    // The width test guarantees at least one frame, so the remainders below cannot divide by zero.
    if (!m_start.Settled() && m_animation.IsLoaded() && m_animation.Width() >= kFrameWidth) {
        const int frames = m_animation.Width() / kFrameWidth;
        // Pulls an index left from a wider picture back into range. A 400-pixel strip holds 400 /
        // 50 = 8 frames: frame 7 is drawn, then the index wraps to 0. Each paint advances one
        // frame, so the speed follows the repaints.
        m_frame %= frames;
        m_animation.Draw(dc, kAnimationX, kAnimationY, m_frame);
        m_frame = (m_frame + 1) % frames;
    }
    if (m_bodyShown) {
        m_body.DrawAll(dc);
    }
    m_titleBar.DrawAll(dc);
}

void UI_MAIN::OnTick() {
    m_start.Tick();
}

// The medium took the screen on: this screen goes, and the next one follows the medium's record.
void UI_MAIN::Leave(workflow::StartExit exit) {
    // The view may be gone after this, so the rest uses only the parameter and free functions, no
    // members.
    screens::ScreenSlot<UI_MAIN>::Close();
    if (exit == workflow::StartExit::kVehicleSelectFromMedium) {
        // Set before ShowScreen, so the mark is in place when the next screen opens.
        screens::SetLeftMainFromMedium();
    }
    screens::ShowScreen(exit == workflow::StartExit::kUpdate ? screens::ScreenKind::Update
                                                             : screens::ScreenKind::VehicleSelect);
    Screen_Invalidate(nullptr);
}

int UI_MAIN::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    if (widgetId == kStartId) {
        // The selection screen takes over; this screen and its pictures go.
        m_animation.Unload();
        screens::ScreenSlot<UI_MAIN>::Close();
        screens::ShowScreen(screens::ScreenKind::VehicleSelect);
        return 1;
    }
    screens::HandleTitleBarClick(widgetId, kTitleBar);
    return 1; // home: this is home already
}

int UI_MAIN::OnMouseDown(int x, int y, int /*buttons*/) {
    // The title bar is offered the press only when the body did not take it.
    if (m_body.MouseDown(x, y) == 0 && m_titleBar.MouseDown(x, y) == 0) {
        return 0;
    }
    Screen_Invalidate(nullptr);
    return 1;
}

int UI_MAIN::OnMouseUp(int x, int y, int /*buttons*/) {
    // A click may close this screen: nothing is touched after one.
    UICC& holder = m_body.HoldsPointer() ? m_body : m_titleBar;
    // The container holding the pointer gets the release wherever it happens; with no holder in
    // the body it goes to the title bar.
    if (holder.MouseUp(x, y) != 0) {
        return 1;
    }
    Screen_Invalidate(nullptr);
    return 0;
}
