#pragma once
// What the main window forwards to the toolkit. The shell calls these on the UI thread; each
// returns 1 when a view took the input. Positions are screen-buffer pixels.
#include <cstdint>

// Paints the current view (and, for an overlay, what lies under it) and any open message
// window into the screen buffer and presents it.
void UI_Paint();
// The window became active: paint at once.
void UI_Activated();

int UI_MouseDown(int x, int y, int buttons);
int UI_MouseMove(int x, int y, int buttons);
// Delivered at the press position when the pointer moved less than 5 pixels since the press.
int UI_MouseUp(int x, int y, int buttons);
int UI_MouseWheel(int delta, int x, int y);
int UI_KeyDown(int key);
int UI_KeyUp(int key);
int UI_Char(int code);

// The main timer's tick (250 ms): counts down a pending delay, or advances the toolkit tick and
// ticks the current view (not while the window holds the mouse capture, nor when quitting).
void UI_TimerTick();
void UI_SetTickDelay(int ticks);
// A timer the toolkit set (the list's auto-repeat, 12010): true when it was the toolkit's.
bool UI_TimerEvent(uint32_t timerId);

// Tap tolerance of the pointer routing.
constexpr int kTapTolerance = 5;
