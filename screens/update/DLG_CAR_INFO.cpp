/*
 * Runs the update screen's life: it builds the buttons, turns clicks and timer ticks into
 * controller calls, and gives the controller hooks through which it changes the screen. The
 * constructor registers the screen and its controller as the current ones, OnShow takes the medium
 * and sets up the format box, and the first tick starts the preparation. Hooks that change buttons
 * go through RunOnUi, which brings them to the thread that built the screen. Leave undoes the
 * registration and stops the work; it has to run before the next screen is shown.
 */
#include "screens/update/DLG_CAR_INFO.h"

#include <mutex>
#include <utility>

#include "app/AppState.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "media/DriveListSink.h"
#include "media/DriveScan.h"
#include "platform/Ui.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XTheme.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/CloseRequest.h"
#include "workflow/DownloadLocation.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"
#include "workflow/controller/ControllerRegistry.h"

namespace screens {
namespace {

constexpr uint32_t kButtonFlags = UI_VISIBLE | UI_ENABLED;
constexpr TitleBarIds kTitleBar{DLG_CAR_INFO::kHomeId, DLG_CAR_INFO::kMinimiseId, DLG_CAR_INFO::kCloseId};
constexpr int kStartFace = 15, kPauseFace = 23, kCheckImage = 13, kCheckCell = 21;
constexpr int kBoxY = 348, kBoxW = 110, kBoxH = 21, kBoxXWithDrive = 722, kBoxXWithout = 728;

DLG_CAR_INFO* g_current = nullptr;
// Counts up for each screen built, so a call posted for an earlier screen can be told from one
// meant for its successor.
uint64_t g_generations = 0;

int CountRemovableDrives() {
    media::ThrowAwayDriveList drives;
    return media::ScanRemovableDrives(drives);
}

// Leaves image untouched when it returns false. A matching submodel without pixels does not end
// the search, so a later row with the same codes can still supply the picture. The picture is
// copied out inside the Read callback, so nothing refers to the catalogue's rows afterwards.
bool FindSubmodelPicture(const std::string& model, const std::string& submodel, XIMG& image) {
    bool found = false;
    workflow::Catalogue().Read([&](const std::vector<workflow::ModelEntry>& rows) {
        for (const workflow::ModelEntry& m : rows) {
            if (m.code != model)
                continue;
            for (const workflow::SubmodelEntry& s : m.submodels) {
                if (s.code == submodel && s.image.HasPixels()) {
                    image = s.image;
                    found = true;
                    return;
                }
            }
        }
    });
    return found;
}

// An OK popup has no choice to report and counts as agreed. For the yes/no kinds anything but
// IDYES is a no, including a popup that ends in some other way.
bool AskPopup(const std::string& text, const std::string& title, workflow::PopupKind kind) {
    if (kind == workflow::PopupKind::kOk) {
        UI_MessagePopup(text, title, 0);
        return true;
    }
    const int style = kind == workflow::PopupKind::kYesNoWarning
                          ? CMessageBoxDlg::kStyleYesNo | CMessageBoxDlg::kStyleWarning
                          : CMessageBoxDlg::kStyleYesNo;
    return UI_MessagePopup(text, title, style) == CMessageBoxDlg::IDYES;
}

} // namespace

DLG_CAR_INFO* CurrentUpdateScreen() {
    return g_current;
}

// MakeHooks runs before m_controller and m_watch exist, so the hooks may capture this but must not
// be called until construction is done. The watch starts from the number of drives present now, so
// that drives already plugged in do not count as a change at the first tick.
DLG_CAR_INFO::DLG_CAR_INFO(std::optional<workflow::UpdateServices> services)
    : DLG_BASE(kViewId), m_generation(++g_generations),
      m_controller(MakeHooks(), services ? std::move(*services) : workflow::DefaultUpdateServices()),
      m_watch(CountRemovableDrives()) {
    m_keepAwake.emplace();
    g_current = this;
    workflow::SetCurrentUpdateController(&m_controller);

    // The vehicle is read once here and kept for the screen's life. Only the folder is read again
    // later, after the user picks another one.
    const workflow::VehicleSelection selection = workflow::CurrentSelection();
    m_modelCode = selection.modelCode;
    m_modelName = selection.modelName;
    m_submodelName = selection.submodelName;
    m_folder = workflow::DownloadLocationFor(selection).vehicleFolder;
    XIMG picture;
    // The flag is set only if the picture was found and SetImage accepted it; otherwise painting
    // falls back to a built-in picture chosen by the model code.
    if (FindSubmodelPicture(selection.modelCode, selection.submodelCode, picture))
        m_hasSubmodelPicture = m_submodelPicture.SetImage(picture) == 1;
    m_busy.SetPackImage(29, 26, 26);
}

DLG_CAR_INFO::~DLG_CAR_INFO() {
    // After Leave this work is already done, and a newer screen may have registered its own
    // controller by now. Clearing the registration again would take away the newer one.
    if (!m_left) {
        workflow::SetCurrentUpdateController(nullptr);
        m_controller.StopWork();
    }
    // The same care for the screen pointer: it is cleared only while it still points here.
    if (g_current == this)
        g_current = nullptr;
}

int DLG_CAR_INFO::OnShow() {
    DLG_BASE::OnShow();
    BuildControls();
    m_controller.TakeMedium(); // the medium the box is about; the versions are asked at the first tick
    // Must follow TakeMedium, because HasMedium decides the box's place, label and tick.
    RebuildFormatBox();
    Invalidate();
    return 1;
}

void DLG_CAR_INFO::BuildControls() {
    // Starting from an empty list keeps a second OnShow from adding each button twice.
    m_buttons.RemoveAll();
    // The title bar goes in first, so its close button is number 0 among those with kCloseId and
    // the bottom one added next is number 1. The setCloseEnabled hook depends on this order.
    AddTitleBarButtons(m_buttons, kTitleBar);
    m_buttons.AddAt(kCloseId, 16, kButtonFlags, 400, 543, 100, 57);
    m_buttons.AddAt(kBackBottomId, 12, kButtonFlags, 59, 424, 114, 52);
    m_buttons.AddAt(kFolderId, 17, kButtonFlags, 173, 424, 212, 52);
    m_buttons.AddAt(kMainId, kStartFace, kButtonFlags, 385, 424, 460, 52);
    // Two faces of one box: 1003 ticked (format chosen), 1002 not.
    for (const int id : {kFormatOnId, kFormatOffId}) {
        // Both faces get the same rectangle; RebuildFormatBox and ToggleFormat keep exactly one of
        // them visible.
        const int box = m_buttons.AddAt(id, kCheckImage, kButtonFlags, kBoxXWithDrive, kBoxY, kBoxW, kBoxH);
        m_buttons.SetImage(box, kCheckImage, kCheckCell, kCheckCell);
        const bool on = id == kFormatOnId;
        // For button states 0 to 3 the ticked face shows cells 1, 1, 2, 5 and the unticked one 0,
        // 0, 3, 4.
        m_buttons.SetCell(box, 0, on ? 1 : 0);
        m_buttons.SetCell(box, 1, on ? 1 : 0);
        m_buttons.SetCell(box, 2, on ? 2 : 3);
        m_buttons.SetCell(box, 3, on ? 5 : 4);
        m_buttons.SetAlign(box, XDT_VCENTER, kCheckCell + 4);
        m_buttons.SetFontHeight(box, 14);
        m_buttons.SetTextColour(box, -1, theme::kWhite);
    }
}

// Before the run the tick follows the drive: plugging one in ticks the box at x 722, and pulling
// it out unticks it, moves it to x 728 and changes the label. A tick the user removed by hand
// therefore comes back when the drives change before the start.
void DLG_CAR_INFO::RebuildFormatBox() {
    m_rebuildFormatBox = false;
    const bool drive = m_controller.HasMedium();
    // Once the run has started its choice stands: a change of drives shows it, never changes it.
    const bool ready = m_controller.GetCurrentUpdateState() == workflow::CURRENT_STATE_READY;
    const bool chosen = ready ? drive : m_controller.FormatChosen();
    for (const int id : {kFormatOnId, kFormatOffId}) {
        const int box = m_buttons.FindById(id);
        const int x = drive ? kBoxXWithDrive : kBoxXWithout;
        m_buttons.SetRect(box, UI_MakeRect(x, kBoxY, kBoxW, kBoxH));
        m_buttons.SetLabel(box, drive ? "포맷(권장사항)" : "포맷 불가능");
        m_buttons.SetTextColour(box, -1, m_dimCheckText ? theme::kDimmedText : theme::kWhite);
    }
    // Without a drive the unticked face shows even if the running update has format chosen; the
    // controller's choice itself is left alone.
    SetVisible(kFormatOnId, drive && chosen);
    SetVisible(kFormatOffId, !(drive && chosen));
    if (ready)
        m_controller.SetFormatChosen(drive);
    Invalidate();
}

void DLG_CAR_INFO::ToggleFormat() {
    if (m_controller.GetCurrentUpdateState() != workflow::CURRENT_STATE_READY || !m_controller.HasMedium())
        return;
    // The new value comes from the controller, not from which face was clicked, so the faces
    // cannot drift from the stored choice.
    const bool chosen = !m_controller.FormatChosen();
    SetVisible(kFormatOnId, chosen);
    SetVisible(kFormatOffId, !chosen);
    m_controller.SetFormatChosen(chosen);
    Invalidate();
}

void DLG_CAR_INFO::LockSetup(bool enabled) {
    SetEnabled(kFolderId, enabled);
    SetEnabled(kBackBottomId, enabled);
    SetEnabled(kFormatOnId, enabled);
    SetEnabled(kFormatOffId, enabled);
    // Remembered because RebuildFormatBox sets the text colour again when the drives change and
    // would otherwise lose the dimming.
    m_dimCheckText = !enabled;
    for (const int id : {kFormatOnId, kFormatOffId})
        m_buttons.SetTextColour(m_buttons.FindById(id), -1, enabled ? theme::kWhite : theme::kDimmedText);
    Invalidate();
}

// Showing the start face also hides the home button and disables both format faces, so a caller
// that wants them usable has to enable them afterwards. Any other face drops a text set earlier,
// so a new text must be set after the face, not before.
void DLG_CAR_INFO::SetMainFace(int picture, bool enabled) {
    const int index = m_buttons.FindById(kMainId);
    m_buttons.SetImage(index, picture, 460, 52);
    SetEnabled(kMainId, enabled);
    if (picture == kStartFace) {
        SetVisible(kHomeId, false);
        SetEnabled(kFormatOnId, false);
        SetEnabled(kFormatOffId, false);
    } else {
        SetMainText("");
    }
    Invalidate();
}

// A text over the main button ("재시도") replaces the picture's own: the face is drawn from the
// picture's plain edges, stretched, with the text on it.
void DLG_CAR_INFO::SetMainText(const std::string& text) {
    m_mainText = text;
    UIBTN* button = m_buttons.ItemById(kMainId);
    if (button == nullptr)
        return;
    button->SetLabel(text);
    // With no text the callback is removed and the button draws its picture, with its own caption,
    // again.
    if (text.empty()) {
        button->SetDrawCallback(nullptr);
        return;
    }
    // The button is 460 wide, so the 24-pixel edges are copied as they are and a 4-pixel strip
    // beside the left edge is stretched over the 412 pixels between them. Cells lie side by side,
    // each as wide as the button: cell 2 starts at 2 * 460 = 920 in the picture.
    button->SetDrawCallback([](UIBTN& b, XDC& dc) {
        const XRECT r = b.Rect();
        const int w = r.right - r.left, h = r.bottom - r.top, edge = 24;
        XBMP* picture = b.Image();
        if (picture != nullptr && picture->Load() == 1) {
            const int cell = b.Look(b.StateIndex()).cell;
            const int sx = cell * w;
            picture->DrawPart(dc, r.left, r.top, edge, h, XBMP_COPY, sx, 0);
            picture->DrawStretched(dc, XRECT{r.left + edge, r.top, r.right - edge, r.bottom},
                                   XRECT{sx + edge, 0, sx + edge + 4, h});
            picture->DrawPart(dc, r.right - edge, r.top, edge, h, XBMP_COPY, sx + w - edge, 0);
        }
        dc.SetFontHeight(19);
        dc.SetTextColor(b.StateIndex() == 3 ? theme::kPressedText : theme::kWhite);
        dc.DrawText(b.Label(), -1, r, XDT_HCENTER | XDT_VCENTER);
    });
    Invalidate();
}

// Several buttons can share an id; nth picks among them in the order they were added, counting
// from 0. The id is compared first, so seen goes up only on a match. An id that is not in the list
// changes nothing.
void DLG_CAR_INFO::SetVisible(int id, bool on, int nth) {
    for (int i = 0, seen = 0; i < m_buttons.Count(); ++i) {
        if (m_buttons.Item(i)->Id() == id && seen++ == nth)
            m_buttons.SetFlags(i, UI_VISIBLE, on);
    }
}

void DLG_CAR_INFO::SetEnabled(int id, bool on, int nth) {
    for (int i = 0, seen = 0; i < m_buttons.Count(); ++i) {
        if (m_buttons.Item(i)->Id() == id && seen++ == nth)
            m_buttons.SetFlags(i, UI_ENABLED, on);
    }
}

void DLG_CAR_INFO::RunOnUi(std::function<void(DLG_CAR_INFO&)> fn) {
    if (std::this_thread::get_id() == m_uiThread) {
        fn(*this);
        return;
    }
    // The posted call carries the number instead of a screen pointer, because the screen may be
    // destroyed before the call runs. If screen 3 posts and screen 4 is current by then, 4 != 3
    // and the call is dropped.
    const uint64_t generation = m_generation;
    platform::UiPost([generation, fn = std::move(fn)] {
        DLG_CAR_INFO* screen = CurrentUpdateScreen();
        if (screen != nullptr && screen->Generation() == generation && !screen->HasLeft())
            fn(*screen);
    });
}

// The hooks for faces, text and button states may come from a worker, as RunOnUi moves them over.
// paintNow, showFinish and endProgramUpToDate act directly on the calling thread, so they belong
// on the user-interface thread.
workflow::UpdateUiHooks DLG_CAR_INFO::MakeHooks() {
    workflow::UpdateUiHooks h;
    h.popup = AskPopup;
    h.openWait = [](const std::string& a, const std::string& b) { OpenWaitPopup(a, b); };
    h.openServerWait = [](const std::string& a, const std::string& b) {
        OpenWaitPopup(a, b, WaitClose::AsksToQuit);
    };
    h.closeWait = [] { CloseWaitPopup(); };
    h.isWaitOpen = [] { return IsWaitPopupOpen(); };
    h.showStartFace = [this](bool on) { RunOnUi([on](DLG_CAR_INFO& s) { s.SetMainFace(kStartFace, on); }); };
    h.showPauseFace = [this](bool on) { RunOnUi([on](DLG_CAR_INFO& s) { s.SetMainFace(kPauseFace, on); }); };
    h.setMainButtonText = [this](const std::string& t) {
        RunOnUi([t](DLG_CAR_INFO& s) { s.SetMainText(t); });
    };
    h.setMainButtonEnabled = [this](bool on) {
        RunOnUi([on](DLG_CAR_INFO& s) { s.SetEnabled(kMainId, on); });
    };
    h.setSetupControlsEnabled = [this](bool on) { RunOnUi([on](DLG_CAR_INFO& s) { s.LockSetup(on); }); };
    h.setCheckBoxEnabled = [this](bool on) {
        RunOnUi([on](DLG_CAR_INFO& s) {
            s.SetEnabled(kFormatOnId, on);
            s.SetEnabled(kFormatOffId, on);
        });
    };
    h.setHomeVisible = [this](bool on) { RunOnUi([on](DLG_CAR_INFO& s) { s.SetVisible(kHomeId, on); }); };
    // The title bar's close button is the first 1006; the bottom one stays usable.
    h.setCloseEnabled = [this](bool on) {
        RunOnUi([on](DLG_CAR_INFO& s) { s.SetEnabled(kCloseId, on, 0); });
    };
    h.stateChanged = [this](int) { RunOnUi([](DLG_CAR_INFO& s) { s.Invalidate(); }); };
    h.paintNow = [this] {
        Invalidate();
        Screen_UpdateWindow();
    };
    h.showFinish = [this] {
        Leave();
        ShowScreen(ScreenKind::Finish);
    };
    // The close request says that the medium was current (AppState::upToDate).
    h.endProgramUpToDate = [] {
        app::ExitRequest request = workflow::CloseRequestNow();
        // The program ends by itself here, so the request is sent with its question switched off.
        request.ask = false;
        app::ConfirmExitAndReport(request);
    };
    return h;
}

int DLG_CAR_INFO::OnEvent(int widgetId, int event, void* /*param*/) {
    // The view can outlive Leave for a while, since UI_Close comes before its destruction; clicks
    // that arrive in between are ignored.
    if (event != UI_EVT_CLICK || m_left)
        return 0;
    // The bottom close button shares kCloseId with the title bar, so both end in CloseProgram.
    if (HandleTitleBarClick(widgetId, kTitleBar, [this] { CloseProgram(); })) {
        return 1;
    }
    switch (widgetId) {
    case kMainId:
        OnMainButton();
        break;
    case kFormatOnId:
    case kFormatOffId:
        ToggleFormat();
        break;
    case kFolderId:
        app::ChooseDownloadFolder();
        m_folder = workflow::CurrentDownloadLocation().vehicleFolder;
        Invalidate();
        break;
    case kBackId:
    case kBackBottomId:
        // Leaving first matters: the opener of the next screen closes nothing, and this controller
        // must be unregistered before another screen takes over.
        Leave();
        ShowScreen(ScreenKind::VehicleSelect);
        break;
    case kHomeId:
        Leave();
        GoHome();
        break;
    default:
        return 0;
    }
    return 1;
}

void DLG_CAR_INFO::CloseProgram() {
    // With a current medium and no run started there is nothing to cancel, so the ordinary close
    // request is used and its own settings decide about asking.
    if (m_controller.MediumIsCurrent() &&
        m_controller.GetCurrentUpdateState() == workflow::CURRENT_STATE_READY) {
        app::ConfirmExitAndReport(workflow::CloseRequestNow());
        return;
    }
    // A run that failed says why; any other unfinished run was cancelled.
    const app::UpdateOutcome outcome = app::LastUpdateOutcome();
    // The message pointer is only sure to hold until this call returns, as the report may be a
    // temporary.
    ExitWithReport(0, outcome.Failed() ? app::ResultReportFor(outcome).message.c_str() : kUserCancelled);
}

void DLG_CAR_INFO::OnMainButton() {
    m_controller.MainButtonClicked();
    Invalidate();
}

void DLG_CAR_INFO::OnTick() {
    if (m_left)
        return;
    if (m_watch.Tick().changed) {
        // The controller learns of the change before the box is rebuilt, because the rebuild asks
        // it whether there is a medium.
        m_controller.OnDrivesChanged();
        m_rebuildFormatBox = true;
    }
    if (m_rebuildFormatBox)
        RebuildFormatBox();
    // The latest versions are asked once the screen is up (behind the wait popup).
    if (!std::exchange(m_prepareBegun, true))
        m_controller.BeginPrepare();
    m_controller.OnTick();
    // The controller's tick can reach the showFinish hook, which calls Leave. Checking again keeps
    // a closed screen from repainting over the next one.
    if (m_left)
        return;
    Invalidate();
    Screen_UpdateWindow();
}

// The download and every worker end with the screen; the view itself goes once the input that
// closed it has returned.
void DLG_CAR_INFO::Leave() {
    if (m_left)
        return;
    // Set before anything is torn down: a second Leave returns at once, calls still in the queue
    // are dropped by RunOnUi, and the destructor skips the work done here.
    m_left = true;
    app::App().upToDate.store(0); // the screens after this one report as they always do
    workflow::SetCurrentUpdateController(nullptr);
    m_controller.StopWork();
    m_keepAwake.reset();
    // Cleared before the next screen is built, so CurrentUpdateScreen does not return one that has
    // left.
    if (g_current == this)
        g_current = nullptr;
    UI_Close(this);
}

void DLG_CAR_INFO::Invalidate() {
    Screen_Invalidate(nullptr);
}

} // namespace screens
