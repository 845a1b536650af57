#pragma once
// The window, input, timers and the UI thread's loop. One UI thread per process: the thread that
// calls UiInit. Every function here is for that thread except UiPost, which any thread may call.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct UiRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct UiEvent {
    enum Kind {
        kMouseDown, // left button; x, y in client pixels
        kMouseUp,
        kMouseMove, // buttons: bit 0 left held
        kWheel,     // wheel: +1 away from the user, −1 towards
        kKeyDown,   // key: virtual-key code
        kKeyUp,
        kText,         // text: UTF-8
        kTimer,        // timerId
        kActivate,     // the window became active
        kExpose,       // the window must be presented again
        kCloseRequest, // the window manager asked to close
    };
    Kind kind = kMouseMove;
    int x = 0, y = 0;
    int buttons = 0;
    int wheel = 0;
    int key = 0;
    uint32_t timerId = 0;
    std::string text;
};

using UiHandler = std::function<void(const UiEvent&)>;

// Starts the video and event subsystems. False (with a reason in *why) when no display can be had.
bool UiInit(std::string* why = nullptr);
void UiShutdown();
bool UiIsHeadless(); // the dummy video driver

// The one top-level window.
struct UiWindowSpec {
    std::string title;         // UTF-8
    int width = 0, height = 0; // client size; the window is centred on the primary screen
    UiRect dragBand;           // a left press here moves the window (the system's own move)
    bool borderless = true;
};
bool UiCreateWindow(const UiWindowSpec& spec);
void UiDestroyWindow();
bool UiHasWindow();
void UiSetHandler(UiHandler handler); // receives every event of the window and every timer

// Copies rectangles of a top-down 24-bit BGR image (width × height, stride bytes per row) to the
// window. With a scale other than 1 the whole image is stretched into the window.
void UiPresent(const uint8_t* bgr, int width, int height, int stride, const UiRect* rects, int count);
void UiRaise();
void UiMinimise();
void UiCaptureMouse(bool on);
bool UiHasMouseCapture();
void UiShowCursor(bool on);

// Timers fire as kTimer events on the UI thread. Setting an existing id restarts it.
void UiSetTimer(uint32_t id, int periodMs, bool periodic = true);
void UiKillTimer(uint32_t id);

// Runs the loop until UiQuit; returns its code.
int UiRun();
void UiQuit(int code);
// A nested loop for modal work: dispatches events until done() returns true or UiQuit is called.
void UiRunNested(const std::function<bool()>& done);
// Dispatches what is pending without waiting (for waits that must keep the UI alive).
void UiPump();
// How many nested loops or pumps are running on the UI thread now (0 in the main loop). Code that
// runs inside one must not free what the interrupted caller below it still uses.
int UiNestedDepth();

// From any thread: runs fn on the UI thread at its next turn. Safe after UiShutdown (dropped).
void UiPost(std::function<void()> fn);

// How long the UI thread stayed away from its loop since the window was created: the stretches
// between two turns (timer ticks, input, posted work, nested loops), idle waits for events not
// counted. A long stretch is a window that neither paints nor answers input.
struct UiTickGaps {
    int64_t longestMs = 0;
    int over50Ms = 0; // stretches longer than 50 ms
    int64_t turns = 0;
};
UiTickGaps UiTickGapStats();

// Keeps the display and the system awake while on (reference-counted by callers' on/off pairs).
void UiKeepAwake(bool on);

// A plain system message box, for the moments before the skin is loaded. Buttons: 0 OK, 1 Yes/No.
// Returns 1 for OK/Yes, 0 for No. A question that cannot be shown (no display) is answered No: an
// answer nobody gave is never a Yes.
int UiSystemMessageBox(std::string_view title, std::string_view text, int buttons);

} // namespace platform
