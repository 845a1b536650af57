#include "screens/main/UI_MAIN.h"

#include <string>

#include "app/AppState.h"
#include "app/Shell.h"
#include "base/DebugLog.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "screens/main/MainScreen.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UiHost.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/ModelCatalogue.h"

namespace {

constexpr uint32_t kShownFlags = UI_VISIBLE | UI_ENABLED;
constexpr uint32_t kPenColour = 0xFFDEDEDE;
constexpr uint32_t kButtonText = 0xFF000000;
constexpr int kButtonFont = 20;

} // namespace

UI_MAIN::UI_MAIN() : DLG_BASE(kViewId) {}

UI_MAIN::~UI_MAIN() {
    if (m_fetch) {
        m_fetch->Stop();
    }
}

void UI_MAIN::ResetForShow() {
    workflow::Catalogue().Clear();
    m_deadline = 0;
    m_quitRequested = false;
    app::App().serverFailure.store(0);
    m_driveResult = -1;
    m_frame = 0;
}

int UI_MAIN::OnShow() {
    DLG_BASE::OnShow();
    base::LogBoth(" %s : %s", "PrivateBuild", std::to_string(app::App().programVersion).c_str());
    SetUpButtons();
    m_animation.SetPackImage(kAnimationImage, kFrameWidth, 0);
    m_animation.Load();
    m_sdMessageAllowed = true;
    return 1;
}

void UI_MAIN::SetUpButtons() {
    m_body.RemoveAll();
    m_body.Attach(this, 1);
    m_body.AddAt(kStartId, 21, kShownFlags, 325, 397, 252, 62);
    m_body.AddAt(kExitId, 16, kShownFlags, 400, 543, 100, 57);
    m_titleBar.RemoveAll();
    m_titleBar.Attach(this, 2);
    screens::AddTitleBarButtons(m_titleBar, kHomeId, kMinimiseId, kExitId);
    for (UICC* container : {&m_body, &m_titleBar}) {
        container->SetFontHeightAll(kButtonFont);
        container->SetTextColourAll(kButtonText);
    }
    ShowBody(false);
    m_titleBar.SetEnabled(true);
}

void UI_MAIN::ShowBody(bool on) {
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
    dc.SetPen(1, kPenColour);
    screens::DrawVersionText(dc);
    if (!m_settled && m_animation.IsLoaded() && m_animation.Width() >= kFrameWidth) {
        const int frames = m_animation.Width() / kFrameWidth;
        m_frame %= frames;
        m_animation.Draw(dc, kAnimationX, kAnimationY, m_frame);
        m_frame = (m_frame + 1) % frames;
    }
    if (m_bodyShown) {
        m_body.DrawAll(dc);
    }
    m_titleBar.DrawAll(dc);
}

int UI_MAIN::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    switch (widgetId) {
    case kStartId:
        // The selection screen takes over; this screen and its pictures go.
        m_animation.Unload();
        screens::CloseMainScreen();
        screens::ShowScreen(screens::ScreenKind::VehicleSelect);
        return 1;
    case kMinimiseId:
        UI_Host().Minimise();
        return 1;
    case kExitId:
        screens::ExitWithReport(-1, screens::kUserCancelled);
        return 1;
    default:
        return 1; // home: this is home already
    }
}

int UI_MAIN::OnMouseDown(int x, int y, int /*buttons*/) {
    if (m_body.MouseDown(x, y) == 0 && m_titleBar.MouseDown(x, y) == 0) {
        return 0;
    }
    Screen_Invalidate(nullptr);
    return 1;
}

int UI_MAIN::OnMouseUp(int x, int y, int /*buttons*/) {
    // A click may close this screen: nothing is touched after one.
    UICC& holder = m_body.HoldsPointer() ? m_body : m_titleBar;
    if (holder.MouseUp(x, y) != 0) {
        return 1;
    }
    Screen_Invalidate(nullptr);
    return 0;
}

bool UI_MAIN::ReadMediaVersions() {
    return m_reader.ReadMediaVersions();
}
