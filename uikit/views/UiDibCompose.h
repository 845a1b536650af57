#pragma once
// Copies a popup's own picture into another context at (x, y), clipped to the target.
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"

void UI_ComposeDib(const XDIB& dib, XDC& target, int x, int y);
// The reverse: fills the picture with what the source shows at (x, y), so that a popup with
// soft (alpha) edges blends over what lies under it. Parts outside the source stay as they are.
void UI_CaptureDib(XDIB& dib, const XDC& source, int x, int y);

// A popup's paint: its picture takes what lies underneath at (x, y), render draws the popup into
// it in the popup's own coordinates (through the scratch context), and the picture goes back onto
// the target. Nothing happens before the picture was created.
template <typename Render>
void UI_PaintThroughDib(XDIB& dib, XDC& scratch, XDC& target, int x, int y, Render&& render) {
    if (dib.Width() <= 0) {
        return;
    }
    UI_CaptureDib(dib, target, x, y);
    dib.Bind(scratch);
    render(scratch);
    scratch.Release();
    UI_ComposeDib(dib, target, x, y);
}
