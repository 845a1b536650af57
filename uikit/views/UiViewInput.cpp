/*
 * Routes painting, pointer, key and timer events to the current view. An open message window takes
 * presses, moves and releases first; otherwise presses and releases fall back to the root when no
 * view is current. One shared state remembers which view got the last press and the last key, so
 * that a release reaches a view only when it also got the matching press. Handlers run before
 * Done, which then lets closed views be deleted.
 */
#include "uikit/views/UiViewInput.h"

#include <algorithm>
#include <cstdlib>

#include "base/Clock.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/views/CMessageWindow.h"
#include "uikit/views/UiViewAccess.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiHost.h"

namespace {

constexpr int kSplashViewId = 101;
constexpr int kMaxOverlayDepth = 8;

// The view pointers own nothing. UI_ForgetInputView clears them when a view goes away, so they
// cannot dangle or match a new view at the same address.
struct InputState {
    UI_VW* pressedView = nullptr;
    int pressX = 0, pressY = 0;
    int lastX = 0, lastY = 0;
    int distance = 0;
    UI_VW* keyView = nullptr;
    int key = 0;
    int tickDelay = 0;
};

InputState& S() {
    static InputState state;
    return state;
}

// Paints from the bottom up: an overlay first recurses into its parent, or into the root when it
// has none, and then draws itself. The depth limit ends the recursion should parents form a cycle.
void PaintView(UI_VW* view, XDC& dc, int depth) {
    if (view == nullptr || depth > kMaxOverlayDepth) {
        return;
    }
    if (view->IsOverlay()) {
        PaintView(view->Parent() != nullptr ? view->Parent()
                                            : (view != UI_GetRoot() ? UI_GetRoot() : nullptr),
                  dc, depth + 1);
    } else if (view->Id() == UI_VW::kMessageViewId) {
        return;
    }
    if (view->Id() > 0) {
        view->OnPaint(dc);
    }
}

// Runs after every entry point: views closed by the handler are deleted now.
int Done(int handled) {
    UI_CollectDestroyed();
    return handled;
}

} // namespace

void UI_ForgetInputView(UI_VW* view) {
    InputState& s = S();
    if (s.pressedView == view) {
        s.pressedView = nullptr;
    }
    if (s.keyView == view) {
        s.keyView = nullptr;
    }
}

void UI_Paint() {
    if (Screen_GetDC() == nullptr) {
        return;
    }
    Screen_BeginPaint();
    XDC& dc = *Screen_GetDC();
    PaintView(UI_GetCurrent(), dc, 0);
    // Composed after the views so that it lies on top of them.
    MessageWindow_Compose(dc);
    Screen_PresentAll();
    Screen_EndPaint();
    Done(0);
}

void UI_Activated() {
    UI_Paint();
}

int UI_MouseDown(int x, int y, int buttons) {
    if (MessageWindow_IsOpen()) {
        return Done(MessageWindow_MouseDown(x, y, buttons));
    }
    InputState& s = S();
    UI_VW* view = UI_GetCurrent() != nullptr ? UI_GetCurrent() : UI_GetRoot();
    // Stored before the handler runs: if the handler closes the view, UI_ForgetInputView can still
    // clear it.
    s.pressedView = view;
    s.pressX = s.lastX = x;
    s.pressY = s.lastY = y;
    s.distance = 0;
    return Done(view != nullptr ? view->OnMouseDown(x, y, buttons) : 0);
}

int UI_MouseMove(int x, int y, int buttons) {
    if (MessageWindow_IsOpen()) {
        return Done(MessageWindow_MouseMove(x, y, buttons));
    }
    InputState& s = S();
    if (s.pressedView == nullptr) {
        return 0;
    }
    s.lastX = x;
    s.lastY = y;
    // Keeps the largest distance on either axis, so a pointer that strays and returns is no tap:
    // press at x = 100, move to 110, release at 101 gives 10.
    s.distance = std::max(s.distance, std::max(std::abs(x - s.pressX), std::abs(y - s.pressY)));
    UI_VW* view = UI_GetCurrent();
    return Done(view != nullptr ? view->OnMouseMove(x, y, buttons) : 0);
}

int UI_MouseUp(int x, int y, int buttons) {
    if (MessageWindow_IsOpen()) {
        return Done(MessageWindow_MouseUp(x, y, buttons));
    }
    InputState& s = S();
    UI_VW* target = UI_GetCurrent() != nullptr ? UI_GetCurrent() : UI_GetRoot();
    UI_VW* pressed = s.pressedView;
    s.pressedView = nullptr;
    // When the current view changed between press and release, the new view must not get a release
    // it saw no press for.
    if (pressed == nullptr || pressed != target) {
        return Done(0);
    }
    s.lastX = x;
    s.lastY = y;
    s.distance = std::max(s.distance, std::max(std::abs(x - s.pressX), std::abs(y - s.pressY)));
    bool tap = s.distance < kTapTolerance;
    // A press at (50, 50) released at (53, 48) has distance 3 and is reported at (50, 50), so a
    // slight slip still hits the same spot.
    return Done(target->OnMouseUp(tap ? s.pressX : x, tap ? s.pressY : y, buttons));
}

int UI_MouseWheel(int delta, int x, int y) {
    UI_VW* view = UI_GetCurrent();
    return Done(view != nullptr ? view->OnMouseWheel(delta, x, y, 0) : 0);
}

int UI_KeyDown(int key) {
    InputState& s = S();
    UI_VW* view = UI_GetCurrent();
    s.keyView = view;
    s.key = key;
    return Done(view != nullptr ? view->OnKeyDown(key) : 0);
}

int UI_KeyUp(int key) {
    InputState& s = S();
    UI_VW* view = UI_GetCurrent();
    // The key must have gone down in this same view; a key that closed one view thus sends no
    // release to the next.
    bool matches = view != nullptr && view == s.keyView && key == s.key && view->Id() != kSplashViewId;
    s.keyView = nullptr;
    s.key = 0;
    return Done(matches ? view->OnKeyUp(key) : 0);
}

int UI_Char(int code) {
    UI_VW* view = UI_GetCurrent();
    return Done(view != nullptr ? view->OnChar(code) : 0);
}

void UI_SetTickDelay(int ticks) {
    S().tickDelay = std::max(0, ticks);
}

void UI_TimerTick() {
    if (UI_IsQuitting() != 0) {
        return;
    }
    InputState& s = S();
    // A delay of 2 swallows two ticks completely, UI_Tick included; the third one runs normally.
    if (s.tickDelay > 0) {
        --s.tickDelay;
        return;
    }
    UI_Tick();
    // Read after UI_Tick, so a change of the current view made there already counts.
    UI_VW* view = UI_GetCurrent();
    if (!UI_Host().HasMouseCapture() && view != nullptr && view->Id() > 0) {
        view->OnTick();
    }
    Done(0);
}

bool UI_TimerEvent(uint32_t timerId) {
    bool mine = UI_DispatchTimer(timerId);
    Done(0);
    return mine;
}
