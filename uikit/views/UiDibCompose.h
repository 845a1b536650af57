#pragma once
// Copies a popup's own picture into another context at (x, y), clipped to the target.
#include "uikit/draw/XDIB.h"

class XDC;

void UI_ComposeDib(const XDIB& dib, XDC& target, int x, int y);
// The reverse: fills the picture with what the source shows at (x, y), so that a popup with
// soft (alpha) edges blends over what lies under it. Parts outside the source stay as they are.
void UI_CaptureDib(XDIB& dib, const XDC& source, int x, int y);
