/*
 * Lets the user pick a vehicle from two linked lists and carries the choice to the update screen.
 * CarSelectLists holds the rows and selections and the UILISTs mirror them: presses are copied
 * into m_lists, while refills and wheel moves are copied out to the widgets. Ticks watch the
 * medium and refill the lists when one arrives and its firmware is read. m_userActed and
 * m_cameFromMain decide what a refill compares with. Confirming and going home both pass through
 * Leave before the next screen is shown.
 */
#include "screens/select/DLG_CAR_SELECT.h"

#include "media/MediumRecordsRead.h"
#include <mutex>
#include <string>

#include "app/AppState.h"
#include "app/Shell.h"
#include "media/DriveListSink.h"
#include "media/DriveScan.h"
#include "media/InstallWorker.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"

namespace screens {
namespace {

constexpr uint32_t kButtonFlags = UI_VISIBLE | UI_ENABLED;
constexpr TitleBarIds kTitleBar{DLG_CAR_SELECT::kHomeId, DLG_CAR_SELECT::kMinimiseId,
                                DLG_CAR_SELECT::kCloseId};
// Five rows of 33 pixels reach from 219 down to 384.
constexpr int kListRows = 5, kListTop = 219, kListWidth = 234, kRowHeight = 33, kScrollBarWidth = 18;
constexpr int kModelListLeft = 371, kSubmodelListLeft = 607;
constexpr int kListFont = 15;

// The scan needs a list to fill, but only the number it returns is used, as the starting value of
// the medium watch.
int CountRemovableDrives() {
    media::ThrowAwayDriveList drives;
    return media::ScanRemovableDrives(drives);
}

void LayOutList(UILIST& list, UiEventSink* owner, int id, int left) {
    list.Attach(owner, id);
    list.SetScrollBarWidth(kScrollBarWidth);
    list.Layout(kListRows, left, kListTop, kListWidth, kRowHeight, 0, XDT_HCENTER | XDT_VCENTER);
    list.SetFontHeightAll(kListFont);
}

void ShowRows(UILIST& list, const std::vector<std::string>& texts, int current) {
    // The old rows go first because the current index refers to the new ones; it is −1 when
    // nothing is selected.
    list.ResetItems();
    for (const std::string& text : texts)
        list.AddItem(text);
    list.SetCurrent(current);
}

} // namespace

DLG_CAR_SELECT::DLG_CAR_SELECT(bool cameFromMain)
    : DLG_BASE(kViewId), m_watch(CountRemovableDrives()), m_cameFromMain(cameFromMain) {
    // Held in an optional so that Leave can release it at once, while the view itself lives on a
    // little longer.
    m_keepAwake.emplace();
}

DLG_CAR_SELECT::~DLG_CAR_SELECT() = default;

int DLG_CAR_SELECT::OnShow() {
    DLG_BASE::OnShow();
    BuildControls();
    Refill();
    Invalidate();
    return 1;
}

void DLG_CAR_SELECT::BuildControls() {
    m_buttons.RemoveAll();
    AddTitleBarButtons(m_buttons, kTitleBar);
    m_buttons.AddAt(kBackId, 12, kButtonFlags, 59, 424, 114, 52);
    m_buttons.AddAt(kNextId, 22, kButtonFlags, 173, 424, 212, 52);
    // This id is also in kTitleBar, so its click is offered to HandleTitleBarClick; OnButton has
    // no case of its own for it.
    m_buttons.AddAt(kCloseId, 16, kButtonFlags, 400, 543, 100, 57);
    LayOutList(m_modelList, this, kModelListId, kModelListLeft);
    LayOutList(m_submodelList, this, kSubmodelListId, kSubmodelListLeft);
}

void DLG_CAR_SELECT::Refill() {
    ModelMatch match;
    std::string mediumCode;
    {
        media::MediumRecordsRead& state = media::RecordsRead();
        // Both values are taken under one lock, so they belong to the same state of the records.
        // The lock ends with this block, before the lists are filled.
        std::lock_guard lock(state.mutex); // the medium's records
        mediumCode = state.modelCode;
        match.mediumHasFirmware = !state.firmwareVersion.empty();
    }
    // Once the user has acted here, a refill keeps to the choice already made; before that, a
    // screen the main screen left for compares with the medium, any other finds the current
    // selection again.
    const bool againstMedium = !m_userActed && m_cameFromMain;
    // For example, a screen opened with cameFromMain true uses the medium's code at first; once a
    // button has been pressed, a refill uses the current selection's code instead.
    match.against = againstMedium ? ModelMatch::Against::MediumCode : ModelMatch::Against::Selection;
    match.code = againstMedium ? mediumCode : workflow::CurrentSelection().modelCode;
    m_lists.Fill(workflow::Catalogue().Rows(), match);
    if (!againstMedium && !m_userActed) {
        const workflow::RowIndex rows = workflow::PreSelect();
        // The submodel index is valid only for the model PreSelect found, so it is applied only
        // when Fill selected that same row. It then replaces the last submodel, which Fill selects
        // by default.
        if (rows.model >= 0 && rows.model == m_lists.ModelRow() && rows.submodel >= 0)
            m_lists.SelectSubmodel(rows.submodel);
    }
    ShowModelRows();
}

void DLG_CAR_SELECT::ShowModelRows() {
    ShowRows(m_modelList, m_lists.ModelTexts(), m_lists.ModelRow());
    ShowSubmodelRows();
}

void DLG_CAR_SELECT::ShowSubmodelRows() {
    ShowRows(m_submodelList, m_lists.SubmodelTexts(), m_lists.SubmodelRow());
}

void DLG_CAR_SELECT::OnModelChosen(int row) {
    // Pressing the model already selected changes nothing; the submodel chosen stays.
    if (row == m_lists.ModelRow())
        return;
    m_lists.SelectModel(row);
    ShowSubmodelRows();
    Invalidate();
}

int DLG_CAR_SELECT::OnEvent(int widgetId, int event, void* param) {
    // List events are told apart by param, which points at the list; the row is read back from
    // that list.
    if (event == UI_EVT_ITEM_PRESSED && param == &m_modelList) {
        OnModelChosen(m_modelList.Current());
        return 1;
    }
    if (event == UI_EVT_ITEM_PRESSED && param == &m_submodelList) {
        m_lists.SelectSubmodel(m_submodelList.Current());
        Invalidate();
        return 1;
    }
    // Must stay ahead of the click test: a click on a row would otherwise reach OnButton and set
    // m_userActed.
    if (widgetId >= kListItemIdBase || param == &m_modelList || param == &m_submodelList) {
        Invalidate(); // a row clicked or the list scrolled: the selection is already known
        return 1;
    }
    if (event != UI_EVT_CLICK)
        return 0;
    OnButton(widgetId);
    return 1;
}

void DLG_CAR_SELECT::OnButton(int id) {
    // Set for every button, including those the title bar handles, so later refills no longer
    // compare with the medium.
    m_userActed = true;
    if (HandleTitleBarClick(id, kTitleBar)) {
        return;
    }
    switch (id) {
    case kNextId:
        Confirm();
        break;
    case kBackId:
    case kHomeId:
        Leave();
        GoHome();
        break;
    default:
        break;
    }
}

void DLG_CAR_SELECT::Confirm() {
    // The rows passed are −1 where nothing is selected. Only the result 1 moves on, and Leave runs
    // first so that the workers are stopped before the update screen opens.
    if (workflow::ConfirmSelection(m_lists.ModelRow(), m_lists.SubmodelRow()) == 1) {
        Leave();
        ShowScreen(ScreenKind::Update);
        return;
    }
    UI_MessagePopup("차종/모델을 선택해주세요.", "미레보", 0);
    Invalidate();
}

// The screen's workers end with it; the view itself goes once the input that closed it returns.
void DLG_CAR_SELECT::Leave() {
    // StopAllWorkers names no owner, so a second call could stop workers started after this screen
    // was left.
    if (m_left)
        return;
    m_left = true;
    media::StopAllWorkers();
    m_keepAwake.reset();
    UI_Close(this);
}

void DLG_CAR_SELECT::OnTick() {
    const media::MediaWatchResult watch = m_watch.Tick();
    // The rows and the selection stay when the medium goes; only the marks tied to it fall.
    // Arrival is handled afterwards, so if one tick reports both, the new medium's marks stand.
    if (watch.gone) {
        m_lists.ClearRecordValid();
        m_cameFromMain = false;
    }
    if (watch.arrived && watch.firmwareRead) {
        // From here the new medium counts like one the main screen left for: Refill compares with
        // its model code unless a button was already pressed.
        m_cameFromMain = true;
        Refill();
    }
    Invalidate();
    Screen_UpdateWindow();
}

int DLG_CAR_SELECT::OnMouseWheel(int delta, int /*x*/, int /*y*/, int /*buttons*/) {
    // Wheel does not say which list moved, so the model row is compared before and after. A
    // changed model also has new submodel rows, which must be shown afresh; otherwise only the
    // current submodel row moves.
    const int model = m_lists.ModelRow();
    if (!m_lists.Wheel(delta))
        return 1;
    if (m_lists.ModelRow() != model) {
        m_modelList.SetCurrent(m_lists.ModelRow());
        ShowSubmodelRows();
    } else {
        m_submodelList.SetCurrent(m_lists.SubmodelRow());
    }
    Invalidate();
    return 1;
}

int DLG_CAR_SELECT::OnMouseDown(int x, int y, int buttons) {
    // The lists are asked before the base class, and the first one to take the press ends the
    // search.
    if (m_modelList.MouseDown(x, y) != 0 || m_submodelList.MouseDown(x, y) != 0) {
        Invalidate();
        return 1;
    }
    return DLG_BASE::OnMouseDown(x, y, buttons);
}

int DLG_CAR_SELECT::OnMouseUp(int x, int y, int buttons) {
    for (UILIST* list : {&m_modelList, &m_submodelList}) {
        // The list that holds the pointer gets the release even when the pointer has moved off it,
        // so its press is completed.
        if (list->HoldsPointer()) {
            list->MouseUp(x, y);
            Invalidate();
            return 1;
        }
    }
    return DLG_BASE::OnMouseUp(x, y, buttons);
}

int DLG_CAR_SELECT::OnMouseMove(int x, int y, int /*buttons*/) {
    for (UILIST* list : {&m_modelList, &m_submodelList}) {
        // Moves are passed on only while a list holds the pointer; otherwise 0 is returned without
        // a repaint.
        if (list->HoldsPointer()) {
            list->MouseMove(x, y);
            Invalidate();
            return 1;
        }
    }
    return 0;
}

void DLG_CAR_SELECT::Invalidate() {
    Screen_Invalidate(nullptr);
}

} // namespace screens
