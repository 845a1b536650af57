#pragma once
// The toolkit's view registry (50 slots), the current view (gets input and paints) and the root
// view (the bottom screen, current again when nothing else is). UI thread only.
#include <memory>

#include "uikit/views/UI_VW.h"

constexpr int kViewSlots = 50;

// Show: mark shown, register in the first free slot (none free: works unregistered), set the
// parent and call OnShow. Nothing when already shown.
void UI_Show(UI_VW* view, UI_VW* parent);
void UI_Activate(UI_VW* view, UI_VW* parent); // parent only when given; makes the view current
void UI_Hide(UI_VW* view);
// Hides it; when it was current its parent (or the root) becomes current; then Destroy.
void UI_Close(UI_VW* view);
// Makes the view current and runs a nested loop until UI_EndModal or the program quits;
// returns the result stored (0 when the loop ended by quitting).
int UI_DoModal(UI_VW* view, UI_VW* parent);
// Stores the result and ends the view's loop → 1; with no loop running the parent's
// OnChildResult gets it instead → 0.
int UI_EndModal(UI_VW* view, int result);
// Hides and destroys every view above 99 registered above the one with this identifier, makes
// that one current and calls its OnActivate; when not found (or id 0) the root becomes current.
void UI_CloseAbove(int viewId);
void UI_RedrawAll();
// The popup close routine of the screens: only when the view is current; hides and destroys
// it, makes its parent (or the root) current, and tells the root OnNotify(5) when it is back.
void UI_ClosePopup(UI_VW* view);
// The end of a modal popup's run: hides it and makes `previous` (the view it was shown over)
// current again when that view is still there, else the root; then repaints everything.
void UI_HideModalPopup(UI_VW* popup, UI_VW* previous);

UI_VW* UI_GetCurrent();
void UI_SetCurrent(UI_VW* view);
UI_VW* UI_GetRoot();
void UI_SetRoot(UI_VW* view);
UI_VW* UI_ViewInSlot(int slot); // null when empty or out of range
int UI_RegisteredCount();

// Hands a view to the toolkit: Destroy will delete it. Returns the view.
UI_VW* UI_Adopt(std::unique_ptr<UI_VW> view);
template <typename View, typename... Args> View* UI_Create(Args&&... args) {
    auto view = std::make_unique<View>(std::forward<Args>(args)...);
    View* raw = view.get();
    UI_Adopt(std::move(view));
    return raw;
}
// Deletes the views destroyed since the last call (the input entry points call it on return);
// inside a nested loop it waits for the outermost call.
void UI_CollectDestroyed();
// Hides and destroys every registered view and every view handed to the toolkit, and forgets
// current and root (shutdown).
void UI_CloseAll();
