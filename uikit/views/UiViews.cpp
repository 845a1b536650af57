/*
 * Tracks which views are shown, which one is current and who owns them. Showing a view puts it in
 * a slot; hiding it frees the slot and ends its modal loop. Destroying an adopted view only moves
 * it to a waiting list, and UI_CollectDestroyed deletes it once no nested loop runs. Code that
 * closes a view can therefore still finish its work in that view.
 */
#include "uikit/views/UiViews.h"

#include <algorithm>
#include <vector>

#include "platform/Ui.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageWindow.h"
#include "uikit/views/UiViewAccess.h"
#include "uikit/widgets/UiHost.h"

namespace {

constexpr int kScreenIdFloor = 99; // views above this are screens UI_CloseAbove may close
constexpr int kRootBackNotify = 5;

// Slots, current and root are plain pointers without ownership; adopted and destroyed own their
// views. A view in neither list belongs to someone else, and Destroy leaves it alone.
struct Registry {
    UI_VW* slots[kViewSlots] = {};
    UI_VW* current = nullptr;
    UI_VW* root = nullptr;
    std::vector<std::unique_ptr<UI_VW>> adopted;
    std::vector<std::unique_ptr<UI_VW>> destroyed;
    int modalDepth = 0; // modal loops running now
};

Registry& R() {
    static Registry registry;
    return registry;
}

void Unregister(UI_VW* view) {
    int& slot = UiViewAccess::Slot(*view);
    // The slot is cleared only if it really holds this view, so a second call cannot remove
    // another view.
    if (slot >= 0 && slot < kViewSlots && R().slots[slot] == view) {
        R().slots[slot] = nullptr;
    }
    slot = -1;
}

// Registry clean-up for a view going away.
void ForgetView(UI_VW* view) {
    // Runs twice for an adopted view, in Destroy and again in the destructor. The second run also
    // covers views that never went through Destroy.
    Registry& r = R();
    UI_ForgetInputView(view);
    MessageWindow_Close(view);
    Unregister(view);
    if (r.current == view) {
        r.current = nullptr;
    }
    if (r.root == view) {
        r.root = nullptr;
    }
    // Registered children lose their parent pointer here, as it would otherwise dangle after the
    // deletion.
    for (UI_VW* other : r.slots) {
        if (other != nullptr && other->Parent() == view) {
            other->SetParent(nullptr);
        }
    }
}

} // namespace

UI_VW::UI_VW(int id) : m_id(id) {}

UI_VW::~UI_VW() {
    // A loop still waiting for this view ends with what was stored.
    if (m_modalRun != nullptr) {
        m_modalRun->running = false;
        m_modalRun = nullptr;
    }
    ForgetView(this);
}

// Moves ownership from adopted to destroyed, so the object outlives this call and a handler of the
// view may still be on the stack. A second call finds nothing in adopted and does nothing.
void UI_VW::Destroy() {
    Registry& r = R();
    auto it =
        std::find_if(r.adopted.begin(), r.adopted.end(), [this](const auto& p) { return p.get() == this; });
    if (it != r.adopted.end()) {
        ForgetView(this);
        r.destroyed.push_back(std::move(*it));
        r.adopted.erase(it);
    }
}

UI_VW* UI_Adopt(std::unique_ptr<UI_VW> view) {
    UI_VW* raw = view.get();
    if (raw != nullptr) {
        R().adopted.push_back(std::move(view));
    }
    return raw;
}

void UI_CollectDestroyed() {
    // Inside a nested loop (a modal box, a wait that keeps the UI alive) the caller below may still
    // be running in a view closed meanwhile (the window closed during a popup): it is freed once
    // the outermost handler has returned.
    if (R().modalDepth > 0 || platform::UiNestedDepth() > 0)
        return;
    // Destructors may destroy further views; collect until nothing is left.
    while (!R().destroyed.empty()) {
        // Swapping first keeps the vector being emptied apart from the one that destructors may
        // append to; the batch is freed at the end of each pass.
        std::vector<std::unique_ptr<UI_VW>> batch;
        batch.swap(R().destroyed);
    }
}

UI_VW* UI_GetCurrent() {
    return R().current;
}
void UI_SetCurrent(UI_VW* view) {
    R().current = view;
}
UI_VW* UI_GetRoot() {
    return R().root;
}
void UI_SetRoot(UI_VW* view) {
    R().root = view;
}

void UI_HideModalPopup(UI_VW* popup, UI_VW* previous) {
    UI_Hide(popup);
    // The pointer is only compared, not dereferenced, because the view may have been deleted while
    // the popup ran.
    bool previousKnown = previous == UI_GetRoot();
    for (int i = 0; i < kViewSlots && !previousKnown; ++i) {
        previousKnown = UI_ViewInSlot(i) == previous;
    }
    UI_SetCurrent(previousKnown ? previous : UI_GetRoot());
    Screen_Invalidate(nullptr);
}

UI_VW* UI_ViewInSlot(int slot) {
    return slot >= 0 && slot < kViewSlots ? R().slots[slot] : nullptr;
}

int UI_RegisteredCount() {
    return static_cast<int>(
        std::count_if(std::begin(R().slots), std::end(R().slots), [](UI_VW* v) { return v != nullptr; }));
}

void UI_Show(UI_VW* view, UI_VW* parent) {
    if (view == nullptr || view->IsShown()) {
        return;
    }
    UiViewAccess::Flags(*view) |= UI_VW::kShown;
    // Takes the lowest free slot, so slot order can differ from show order: with slots 0 to 2 in
    // use and slot 1 freed, the next view lands in 1, below the one in 2.
    for (int i = 0; i < kViewSlots; ++i) {
        if (R().slots[i] == nullptr) {
            R().slots[i] = view;
            UiViewAccess::Slot(*view) = i;
            break;
        }
    }
    // Set before OnShow so that the handler sees the parent. A null parent replaces the old one
    // here, unlike in UI_Activate. The current view does not change.
    view->SetParent(parent);
    view->OnShow();
}

void UI_Activate(UI_VW* view, UI_VW* parent) {
    if (view == nullptr) {
        return;
    }
    if (parent != nullptr) {
        view->SetParent(parent);
    }
    R().current = view;
}

void UI_Hide(UI_VW* view) {
    if (view == nullptr || !view->IsShown()) {
        return;
    }
    Unregister(view);
    UiViewAccess::Flags(*view) &= ~UI_VW::kShown;
    UiViewAccess::Running(*view) = false;
    // The waiting UI_DoModal reads only its own record, so the result must be copied there before
    // the link is cut.
    if (UI_VW::ModalRun* run = UiViewAccess::Run(*view); run != nullptr) {
        run->result = view->ModalResult();
        run->running = false;
        UiViewAccess::Run(*view) = nullptr;
    }
    if (R().current == view) {
        R().current = nullptr;
    }
    view->OnHide();
}

void UI_Close(UI_VW* view) {
    if (view == nullptr) {
        return;
    }
    // Read before UI_Hide, which clears the current view.
    bool wasCurrent = R().current == view;
    UI_Hide(view);
    if (wasCurrent) {
        R().current = view->Parent() != nullptr ? view->Parent() : R().root;
    }
    view->Destroy();
}

void UI_ClosePopup(UI_VW* view) {
    if (view == nullptr || R().current != view) {
        return;
    }
    UI_VW* parent = view->Parent();
    UI_Hide(view);
    view->Destroy();
    // The root is read after Destroy, which clears it if the closed view was the root itself; the
    // closed view cannot become current again that way.
    UI_VW* next = parent != nullptr ? parent : R().root;
    R().current = next;
    if (next != nullptr && next == R().root) {
        next->OnNotify(kRootBackNotify);
    }
}

// Blocks in a nested loop until the record on this stack frame says stop. It neither registers the
// view nor calls OnShow; showing and hiding are up to the caller.
int UI_DoModal(UI_VW* view, UI_VW* parent) {
    if (view == nullptr) {
        return 0;
    }
    if (parent != nullptr) {
        view->SetParent(parent);
    }
    R().current = view;
    Screen_Invalidate(nullptr);
    UI_VW::ModalRun run;
    UI_VW::ModalRun* outer = UiViewAccess::Run(*view);
    UiViewAccess::Run(*view) = &run;
    UiViewAccess::Result(*view) = 0;
    UiViewAccess::Running(*view) = true;
    // While this is above zero UI_CollectDestroyed deletes nothing, which protects views whose
    // handlers are still running below this loop.
    ++R().modalDepth;
    UI_Host().RunNested([&run] { return !run.running; });
    --R().modalDepth;
    // The view may be gone by now (destroyed inside the loop); only the stack record is safe.
    if (run.running) {
        // The loop ended by quitting: the view stays, its loop does not.
        run.running = false;
        UiViewAccess::Running(*view) = false;
        // The record dies with this frame, so the view must not keep pointing to it; an enclosing
        // loop's record is put back.
        UiViewAccess::Run(*view) = outer;
    }
    return run.result;
}

// Ends only the loop or informs the parent; the view stays shown and current until the caller
// changes that.
int UI_EndModal(UI_VW* view, int result) {
    if (view == nullptr) {
        return 0;
    }
    UiViewAccess::Result(*view) = result;
    UI_VW::ModalRun* run = UiViewAccess::Run(*view);
    if (run != nullptr && run->running) {
        run->result = result;
        run->running = false;
        // Unlinked at once, as the record vanishes when UI_DoModal returns.
        UiViewAccess::Run(*view) = nullptr;
        UiViewAccess::Running(*view) = false;
        return 1;
    }
    UiViewAccess::Running(*view) = false;
    if (view->Parent() != nullptr) {
        view->Parent()->OnChildResult(view->Id(), view, result);
    }
    return 0;
}

// Walks from the highest slot down. With ids 100, 105, 50 and 110 in slots 0 to 3, a call with 105
// closes 110, passes over 50 and stops at 105.
void UI_CloseAbove(int viewId) {
    UI_VW* found = nullptr;
    for (int i = kViewSlots - 1; i >= 0; --i) {
        // Each slot is read afresh, since hiding one view may have closed others.
        UI_VW* view = R().slots[i];
        if (view == nullptr) {
            continue;
        }
        if (viewId != 0 && view->Id() == viewId) {
            found = view;
            break;
        }
        if (view->Id() > kScreenIdFloor) {
            UI_Hide(view);
            view->Destroy();
        }
    }
    if (found != nullptr) {
        R().current = found;
        found->OnActivate();
    } else {
        R().current = R().root;
        if (R().root != nullptr) {
            R().root->SetParent(nullptr);
        }
    }
}

void UI_RedrawAll() {
    for (int i = kViewSlots - 1; i >= 0; --i) {
        if (R().slots[i] != nullptr) {
            R().slots[i]->Redraw();
        }
    }
    UI_VW* current = R().current;
    // Reaches a parent that runs without a slot and was missed by the loop; a registered one is
    // simply redrawn again.
    if (current != nullptr && current->Parent() != nullptr && current->Parent() != R().root) {
        current->Parent()->Redraw();
    }
}

void UI_CloseAll() {
    for (int i = kViewSlots - 1; i >= 0; --i) {
        if (UI_VW* view = R().slots[i]; view != nullptr) {
            UI_Hide(view);
            view->Destroy();
        }
    }
    // Views the toolkit holds that were never shown (or ran unregistered) go too.
    while (!R().adopted.empty()) {
        UI_VW* view = R().adopted.back().get();
        UI_Hide(view);
        view->Destroy();
    }
    // Cleared after the loops, because OnHide handlers may have set a current view meanwhile.
    R().current = nullptr;
    R().root = nullptr;
    UI_CollectDestroyed();
}
