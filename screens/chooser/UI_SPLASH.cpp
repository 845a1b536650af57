/*
 * Runs the drive chooser: a scan fills the drive list, clicks carry the current row into the
 * selector's field and into the media module's selection, and leaving closes the view and opens
 * the start screen. A one-shot timer runs the install-drive check and may leave the chooser
 * without a click. Presses and releases go to the list and the button containers, whose clicks
 * arrive in OnEvent. Since a click can close the view, nothing after one may use its members.
 */
#include "screens/chooser/UI_SPLASH.h"

#include "app/Shell.h"
#include "media/ChosenDrives.h"
#include "media/DriveScan.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/widgets/UiHost.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/start/StartController.h"

namespace {

constexpr screens::TitleBarIds kTitleBar{UI_SPLASH::kHomeId, UI_SPLASH::kMinimiseId, UI_SPLASH::kExitId};

// The chooser's timer: the install-drive check; when it failed, the drive selection dialog has
// decided and the start screen follows.
void RunInstallDriveCheck() {
    UI_SPLASH* chooser = screens::ScreenSlot<UI_SPLASH>::Get();
    if (chooser == nullptr) {
        return;
    }
    // Disarmed before the check, so the timer cannot fire a second time while the check is still
    // running.
    chooser->DisarmTimer();
    if (workflow::CheckInstallDrive(workflow::DefaultStartServices()) ==
        workflow::InstallDriveCheck::kDecided) {
        // The chooser pointer is dead after this call.
        UI_SPLASH::Leave();
    }
}

} // namespace

UI_SPLASH::UI_SPLASH() : DLG_BASE(kViewId) {}

UI_SPLASH::~UI_SPLASH() {
    DisarmTimer();
}

void UI_SPLASH::Leave() {
    // Close reports whether there was a chooser, so a second Leave does not open the start screen
    // again.
    if (!screens::ScreenSlot<UI_SPLASH>::Close()) {
        return;
    }
    screens::ShowScreen(screens::ScreenKind::Main);
    Screen_Invalidate(nullptr);
}

void UI_SPLASH::ArmTimer() {
    // The callback captures no pointer: RunInstallDriveCheck looks the chooser up when it fires
    // and does nothing if it is gone.
    UI_RegisterTimer(kTimerId, this, [] { RunInstallDriveCheck(); });
    UI_Host().SetTimer(kTimerId, kTimerMs);
    m_timerArmed = true;
}

void UI_SPLASH::DisarmTimer() {
    if (!m_timerArmed) {
        return;
    }
    // The flag makes repeated calls harmless: the fired timer, OnHide and the destructor may each
    // come here.
    m_timerArmed = false;
    UI_Host().KillTimer(kTimerId);
    UI_UnregisterTimer(kTimerId, this);
}

int UI_SPLASH::RefreshDrives() {
    const int count = media::ScanRemovableDrives(m_drives);
    // Only the list and the field change here; the drive is handed to media::SelectDrive by a
    // later click.
    if (count >= 1) {
        m_list.SetCurrent(0);
    }
    ShowCurrentInField(); // empty when no drive is left
    Screen_Invalidate(nullptr);
    return count;
}

void UI_SPLASH::ShowCurrentInField() {
    const media::DetectedDrive* drive = m_drives.Current();
    m_selector.SetLabel(m_selector.FindById(kFieldId),
                        drive != nullptr ? ChooserDriveList::RowText(*drive) : std::string());
}

std::string UI_SPLASH::FieldText() const {
    const UIBTN* field = m_selector.ItemById(kFieldId);
    return field != nullptr ? field->Label() : std::string();
}

void UI_SPLASH::SelectCurrentDrive() {
    if (const media::DetectedDrive* drive = m_drives.Current()) {
        media::SelectDrive(drive->root);
    }
}

void UI_SPLASH::SetListOpen(bool open) {
    m_listOpen = open;
    m_list.SetEnabled(open);
    Screen_Invalidate(nullptr);
}

void UI_SPLASH::OnHide() {
    DisarmTimer();
    m_selector.RemoveAll();
    m_ok.RemoveAll();
    m_titleBar.RemoveAll();
}

int UI_SPLASH::OnEvent(int widgetId, int event, void* param) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    // A click from the list is known by its address, not by its widget id. While the list is
    // closed it is swallowed without effect.
    if (param == static_cast<void*>(&m_list)) {
        if (m_listOpen) {
            SetListOpen(false);
            SelectCurrentDrive();
            ShowCurrentInField();
        }
        return 1;
    }
    switch (widgetId) {
    case kFieldId:
    case kChooseId:
        // Opening and closing both take the current drive as well, so the selection matches the
        // list even if no row is clicked.
        SetListOpen(!m_listOpen);
        SelectCurrentDrive();
        return 1;
    case kOkId:
        SelectCurrentDrive();
        Leave();
        return 1;
    default:
        screens::HandleTitleBarClick(widgetId, kTitleBar);
        return 1; // home: nothing to do here
    }
}

int UI_SPLASH::OnMouseDown(int x, int y, int /*buttons*/) {
    // The first container that takes the press ends the chain, and a closed list is not asked at
    // all.
    const bool taken = (m_listOpen && m_list.MouseDown(x, y) != 0) || m_ok.MouseDown(x, y) != 0 ||
                       m_selector.MouseDown(x, y) != 0 || m_titleBar.MouseDown(x, y) != 0;
    if (taken) {
        Screen_Invalidate(nullptr);
    }
    return taken ? 1 : 0;
}

int UI_SPLASH::OnMouseUp(int x, int y, int /*buttons*/) {
    // A click may close the chooser: nothing is touched after one.
    if (m_list.HoldsPointer()) {
        if (m_list.MouseUp(x, y) != 0) {
            return 1;
        }
    } else {
        for (UICC* container : {&m_ok, &m_selector, &m_titleBar}) {
            if (container->HoldsPointer()) {
                if (container->MouseUp(x, y) != 0) {
                    return 1;
                }
                // The holder's release was no click, so the view still exists and can be redrawn
                // below.
                break;
            }
        }
    }
    Screen_Invalidate(nullptr);
    return 0;
}

int UI_SPLASH::OnMouseMove(int x, int y, int /*buttons*/) {
    if (!m_list.HoldsPointer()) {
        return 0;
    }
    m_list.MouseMove(x, y);
    Screen_Invalidate(nullptr);
    return 1;
}
