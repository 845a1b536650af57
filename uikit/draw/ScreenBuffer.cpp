/*
 * Holds the picture of the main window in one shared state: the pixel buffer, the one XDC bound to
 * it, and the record of paints asked for. Drawing between Screen_BeginPaint and Screen_EndPaint
 * changes only the buffer; Screen_Present carries a rectangle of it to the window.
 * Screen_Invalidate widens the invalid area and posts RunPendingPaint, which calls the registered
 * handler. Screen_Create has to succeed before a paint can begin.
 */
#include "uikit/draw/ScreenBuffer.h"

#include "base/Clock.h"
#include "platform/Ui.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"

#include <algorithm>
#include <memory>

namespace {

struct ScreenState {
    bool window = false;
    int deviceW = 0, deviceH = 0;
    int logicalW = 0, logicalH = 0;
    bool scaled = false;
    XDIB dib;
    std::unique_ptr<XDC> dc;
    int paintDepth = 0;
    Screen_PaintHandler paintHandler = nullptr;
    bool paintPending = false;
    bool paintPosted = false;
    XRECT invalid;
};

ScreenState& S() {
    static ScreenState state;
    return state;
}

// An empty rectangle must not count: zeros joined with {10, 10, 20, 20} would otherwise stretch
// the result to {0, 0, 20, 20}.
XRECT Union(const XRECT& a, const XRECT& b) {
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void RunPendingPaint() {
    ScreenState& s = S();
    s.paintPosted = false;
    // After Screen_UpdateWindow has painted at once, the call still queued arrives here with
    // nothing pending and leaves.
    if (!s.paintPending) {
        return;
    }
    // Cleared before the handler runs, so that an invalidation made while painting sets it again
    // and posts another run.
    s.paintPending = false;
    if (s.paintHandler != nullptr && !UI_IsQuitting()) {
        s.paintHandler();
    }
    s.invalid = XRECT{};
}

} // namespace

void Screen_SetWindow(bool attached) {
    S().window = attached;
}
bool Screen_GetWindow() {
    return S().window;
}

int Screen_Create(int deviceW, int deviceH, int logicalW, int logicalH, bool scale) {
    ScreenState& s = S();
    // Without a logical size the device size stands in, which also turns scaling off because the
    // widths are then equal.
    if (logicalW <= 0 || logicalH <= 0) {
        logicalW = deviceW;
        logicalH = deviceH;
    }
    s.scaled = scale && deviceW != logicalW;
    const int w = s.scaled ? logicalW : deviceW;
    const int h = s.scaled ? logicalH : deviceH;
    if (!s.dib.Create(w, h)) {
        return 0;
    }
    s.deviceW = deviceW;
    s.deviceH = deviceH;
    s.logicalW = logicalW;
    s.logicalH = logicalH;
    if (!s.dc) {
        s.dc = std::make_unique<XDC>();
    }
    // The context object is kept when the buffer is replaced, so it has to be pointed at the new
    // pixels.
    s.dib.Bind(*s.dc);
    s.paintDepth = 0;
    return 1;
}

void Screen_Destroy() {
    ScreenState& s = S();
    s.dc.reset();
    s.dib.Destroy();
    s.paintDepth = 0;
    s.scaled = false;
}

int Screen_Width() {
    return S().dib.Width();
}
int Screen_Height() {
    return S().dib.Height();
}
int Screen_Stride() {
    return S().dib.Stride();
}
uint8_t* Screen_Pixels() {
    return S().dib.Width() > 0 ? S().dib.Pixels() : nullptr;
}
uint8_t* const* Screen_Rows() {
    return S().dib.Width() > 0 ? S().dib.Rows() : nullptr;
}
bool Screen_IsScaled() {
    return S().scaled;
}

int Screen_BeginPaint() {
    ScreenState& s = S();
    if (!s.dc) {
        return 0;
    }
    if (s.paintDepth++ == 0) {
        // Rebinding resets the clip, pen, colours and the font to preset 2, as every paint expects.
        s.dib.Bind(*s.dc);
    }
    return 1;
}

XDC* Screen_GetDC() {
    return S().dc.get();
}

void Screen_Present(const XRECT& rect) {
    ScreenState& s = S();
    const int w = s.dib.Width();
    const int h = s.dib.Height();
    if (w <= 0 || !s.window || !platform::UiHasWindow()) {
        return;
    }
    platform::UiRect r;
    if (s.scaled) {
        // The window stretches the whole buffer; a part of it cannot be placed on its own.
        r = {0, 0, w, h};
    } else {
        r.left = std::max(rect.left, 0);
        r.top = std::max(rect.top, 0);
        r.right = std::min(rect.right + 1, w); // inclusive edges
        r.bottom = std::min(rect.bottom + 1, h);
        if (r.right <= r.left || r.bottom <= r.top) {
            return;
        }
    }
    platform::UiPresent(s.dib.Pixels(), w, h, s.dib.Stride(), &r, 1);
}

void Screen_PresentAll() {
    Screen_Present({0, 0, S().dib.Width() - 1, S().dib.Height() - 1});
}

void Screen_EndPaint() {
    ScreenState& s = S();
    // The depth is tested before it is lowered, so an end without a begin cannot take it below
    // zero.
    if (s.paintDepth > 0 && --s.paintDepth == 0 && s.dc) {
        s.dc->ResetClip();
    }
}

void Screen_SetPaintHandler(Screen_PaintHandler handler) {
    S().paintHandler = handler;
}

void Screen_Invalidate(const XRECT* rect) {
    ScreenState& s = S();
    if (UI_IsQuitting()) {
        return;
    }
    const XRECT all{0, 0, s.dib.Width(), s.dib.Height()};
    s.invalid = Union(s.invalid, rect != nullptr ? *rect : all);
    s.paintPending = true;
    // Without a window nothing is posted, but the paint stays pending: Screen_UpdateWindow, or an
    // invalidation once the window exists, still gets it run.
    if (!s.paintPosted && s.window && platform::UiHasWindow()) {
        s.paintPosted = true;
        platform::UiPost(&RunPendingPaint);
    }
}

void Screen_UpdateWindow() {
    RunPendingPaint();
}

bool Screen_PaintPending() {
    return S().paintPending;
}

XRECT Screen_InvalidArea() {
    return S().invalid;
}
