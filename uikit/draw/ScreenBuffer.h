#pragma once
// The screen buffer: one 24-bit picture of the main window that every screen draws into (through
// Screen_GetDC) and that is copied to the window rectangle by rectangle. Rows are top-down in
// memory (B, G, R per pixel, padded to 4 bytes) with a row table, so the buffer goes to the
// window as it is. With scaling the buffer has the logical size and the window stretches it.
// UI thread only.
#include "uikit/draw/XTypes.h"

#include <cstdint>

class XDC;

// The main window exists (set once by the application after it creates it). Without it the
// buffer is still drawn but nothing is presented.
void Screen_SetWindow(bool attached);
bool Screen_GetWindow();

// Creates the buffer and its row table. 1 on success. A second call replaces the buffer.
int Screen_Create(int deviceW, int deviceH, int logicalW, int logicalH, bool scale);
void Screen_Destroy();

int Screen_Width(); // the buffer's width (logical when scaling)
int Screen_Height();
int Screen_Stride();
uint8_t* Screen_Pixels();
uint8_t* const* Screen_Rows();
bool Screen_IsScaled();

// A paint: begin (rebinds the screen XDC: full clip, font preset 2), draw into Screen_GetDC,
// present the changed rectangles, end. Paints may nest; only the outermost begin/end act.
int Screen_BeginPaint();
XDC* Screen_GetDC(); // null before Screen_Create
// Copies the rectangle (inclusive edges; left clamped to 0, right and bottom to the buffer) to
// the window. With scaling the whole window is refreshed.
void Screen_Present(const XRECT& rect);
void Screen_PresentAll();
void Screen_EndPaint();

// Marks part of the window (or all of it with null) as needing a paint, unless the toolkit's
// quit flag is set. The registered paint handler runs on the UI thread's next turn (once for all
// invalidations until then); Screen_UpdateWindow runs a pending paint at once.
using Screen_PaintHandler = void (*)();
void Screen_SetPaintHandler(Screen_PaintHandler handler);
void Screen_Invalidate(const XRECT* rect);
void Screen_UpdateWindow();
bool Screen_PaintPending();
// The union of the invalidated area since the last paint (empty when none).
XRECT Screen_InvalidArea();
