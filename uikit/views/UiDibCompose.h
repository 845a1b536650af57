#pragma once
// Copies a popup's own picture into another context at (x, y), clipped to the target.
#include "uikit/draw/XDIB.h"

class XDC;

void UI_ComposeDib(const XDIB& dib, XDC& target, int x, int y);
