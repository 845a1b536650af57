// The UI thread's window, input, timers and loop on SDL2.
#include "platform/Ui.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
    int periodMs = 0;
    bool periodic = true;
    Clock::time_point due;
};

// Held without a lock, so it belongs to the UI thread. What other threads reach through UiPost is
// kept apart, under g_postMutex.
struct UiRuntime {
    bool initialised = false;
    bool headless = false;
    SDL_Window* window = nullptr;
    UiRect dragBand;
    UiHandler handler;
    std::map<uint32_t, Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool capture = false;
    int imageWidth = 0, imageHeight = 0; // size of the last presented image, for pointer scaling
    // A count of open requests, not a flag; UiKeepAwake never leaves it below 0.
    int keepAwake = 0;
    // The tick-gap measurement: when the loop last had the thread back, and what it saw so far.
    bool measuring = false;
    Clock::time_point resumed;
    UiTickGaps gaps;
};

UiRuntime& Rt() {
    static UiRuntime rt;
    return rt;
}

// Posted work lives outside the runtime so that UiPost stays safe after shutdown.
std::mutex g_postMutex;
std::deque<std::function<void()>> g_posted;
uint32_t g_wakeEvent = 0;
// False before UiInit and after UiShutdown; work posted then is dropped.
bool g_postOpen = false;

// Right and bottom edges lie outside the band: with left 0 and right 100, x = 99 drags the window
// and x = 100 does not.
SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* p, void*) {
    const UiRect& band = Rt().dragBand;
    bool inside = p->x >= band.left && p->x < band.right && p->y >= band.top && p->y < band.bottom;
    return inside ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// The program's virtual-key numbers for the keys the screens use.
int VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return 112 + (k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    default:
        // A key with a character keeps its code, ';' giving 59. For keys without one SDL sets bit
        // 30 above the scancode, and the mask takes it off.
        return static_cast<int>(k & 0xffff);
    }
}

// Window pixels → image pixels, when the image is stretched into a window of another size.
void ToImage(int& x, int& y) {
    UiRuntime& rt = Rt();
    if (!rt.window || rt.imageWidth <= 0)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(rt.window, &w, &h);
    if (w > 0 && h > 0 && (w != rt.imageWidth || h != rt.imageHeight)) {
        // Multiplying first keeps the precision: x = 300 in a window 1600 wide showing an image
        // 800 wide gives 300 * 800 / 1600 = 150, where dividing first would give 0.
        x = x * rt.imageWidth / w;
        y = y * rt.imageHeight / h;
    }
}

void Deliver(const UiEvent& e) {
    if (Rt().handler)
        Rt().handler(e);
}

// The lock is released before fn runs, because fn may call UiPost or run a nested loop, and both
// take the same non-recursive mutex. Work that fn posts is run in this same call, since the loop
// ends only on an empty queue.
void RunPosted() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(g_postMutex);
            if (g_posted.empty())
                return;
            fn = std::move(g_posted.front());
            g_posted.pop_front();
        }
        fn();
    }
}

// Cases that break reach Deliver; cases that return drop the event. Pointer positions pass through
// ToImage first, so the handler sees image pixels whatever the window size.
void Translate(const SDL_Event& ev) {
    UiEvent e;
    switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT)
            return;
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? UiEvent::kMouseDown : UiEvent::kMouseUp;
        e.x = ev.button.x;
        e.y = ev.button.y;
        ToImage(e.x, e.y);
        break;
    case SDL_MOUSEMOTION:
        e.kind = UiEvent::kMouseMove;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        e.buttons = (ev.motion.state & SDL_BUTTON_LMASK) ? 1 : 0;
        ToImage(e.x, e.y);
        break;
    case SDL_MOUSEWHEEL:
        e.kind = UiEvent::kWheel;
        // Only the direction is kept: scrolls of 3 and of 1 both give 1. A purely sideways scroll
        // gives 0 and is dropped below.
        e.wheel = ev.wheel.y > 0 ? 1 : (ev.wheel.y < 0 ? -1 : 0);
        SDL_GetMouseState(&e.x, &e.y);
        ToImage(e.x, e.y);
        if (e.wheel == 0)
            return;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.kind = ev.type == SDL_KEYDOWN ? UiEvent::kKeyDown : UiEvent::kKeyUp;
        e.key = VirtualKey(ev.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        e.kind = UiEvent::kText;
        e.text = ev.text.text;
        break;
    case SDL_QUIT:
        e.kind = UiEvent::kCloseRequest;
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.kind = UiEvent::kActivate;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            e.kind = UiEvent::kExpose;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            e.kind = UiEvent::kCloseRequest;
            break;
        default:
            return;
        }
        break;
    default:
        if (ev.type == g_wakeEvent)
            RunPosted();
        return;
    }
    Deliver(e);
}

// Fires due timers; returns the milliseconds until the next one (or a long wait when none).
int FireTimers() {
    UiRuntime& rt = Rt();
    auto now = Clock::now();
    // Ids are gathered first because a handler may add or kill timers, which would upset a walk
    // over the map itself.
    std::vector<uint32_t> due;
    for (auto& [id, t] : rt.timers) {
        if (t.due <= now)
            due.push_back(id);
    }
    for (uint32_t id : due) {
        auto it = rt.timers.find(id);
        if (it == rt.timers.end())
            continue; // killed by an earlier timer's handler
        if (it->second.periodic) {
            // Counted from now rather than from the old due time, so late ticks are dropped, not
            // made up: a 100 ms timer due at 1000 but reached at 1350 fires once and is next due
            // at 1450. This comes before Deliver so that the handler can still kill or reset its
            // own timer.
            it->second.due = now + std::chrono::milliseconds(it->second.periodMs);
        } else {
            // Erased before its handler runs, so the handler can set the same id anew.
            rt.timers.erase(it);
        }
        UiEvent e;
        e.kind = UiEvent::kTimer;
        e.timerId = id;
        Deliver(e);
    }
    int wait = 500;
    now = Clock::now();
    for (auto& [id, t] : rt.timers) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
        // An overdue timer must give 0, as a negative timeout makes SDL wait without end.
        wait = std::min<int>(wait, static_cast<int>(std::max<long long>(ms, 0)));
    }
    return wait;
}

// The loop is back: the stretch since it last had the thread ends here. Nested loops share the
// one time stamp, so work around a nested loop is counted in pieces, each as the user felt it.
void LoopReached() {
    UiRuntime& rt = Rt();
    const auto now = Clock::now();
    if (rt.measuring) {
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - rt.resumed).count();
        rt.gaps.longestMs = std::max<long long>(rt.gaps.longestMs, ms);
        if (ms > 50)
            ++rt.gaps.over50Ms;
        ++rt.gaps.turns;
    }
    rt.resumed = now;
}

// One turn of the loop: waits for an event or the next timer and dispatches.
void Turn(int maxWaitMs) {
    // The timers run before LoopReached, so their handlers' time belongs to the gap being closed.
    // FireTimers returns at most 500, so even an idle loop looks at its end condition about twice
    // a second.
    int wait = std::min(FireTimers(), maxWaitMs);
    LoopReached();
    SDL_Event ev;
    const bool got = SDL_WaitEventTimeout(&ev, wait) != 0;
    Rt().resumed = Clock::now(); // waiting idle is not a gap
    if (got) {
        Translate(ev);
        while (SDL_PollEvent(&ev))
            Translate(ev);
    }
    // Does not depend on the wake event, so work whose event could not be pushed is still done.
    RunPosted();
}

} // namespace

bool UiInit(std::string* why) {
    UiRuntime& rt = Rt();
    if (rt.initialised)
        return true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The close button of the window is a request the program confirms, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why)
            *why = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    rt.headless = driver && std::string(driver) == "dummy";
    {
        std::lock_guard lock(g_postMutex);
        g_wakeEvent = SDL_RegisterEvents(1);
        g_postOpen = true;
    }
    rt.initialised = true;
    // A quit left from an earlier run would end UiRun before its first turn.
    rt.quit = false;
    return true;
}

// The window goes while SDL is still up, and the queue is closed before SDL_Quit: UiPost pushes
// its event under the same lock, so none can reach SDL after that. Work still queued is thrown
// away, not run.
void UiShutdown() {
    UiRuntime& rt = Rt();
    if (!rt.initialised)
        return;
    UiDestroyWindow();
    {
        std::lock_guard lock(g_postMutex);
        g_postOpen = false;
        g_posted.clear();
    }
    rt.timers.clear();
    rt.handler = nullptr;
    SDL_Quit();
    rt.initialised = false;
}

bool UiIsHeadless() {
    return Rt().headless;
}

bool UiCreateWindow(const UiWindowSpec& spec) {
    UiRuntime& rt = Rt();
    // A second call keeps the existing window, ignores the new spec and reports success; before
    // UiInit the answer is false.
    if (!rt.initialised || rt.window)
        return rt.window != nullptr;
    // Centred on the primary screen: x = width / 2 − w / 2, y = height / 2 − h / 2.
    SDL_Rect screen{0, 0, spec.width, spec.height};
    SDL_GetDisplayBounds(0, &screen);
    int x = screen.x + screen.w / 2 - spec.width / 2;
    int y = screen.y + screen.h / 2 - spec.height / 2;
    Uint32 flags = SDL_WINDOW_SHOWN | (spec.borderless ? SDL_WINDOW_BORDERLESS : 0);
    rt.window = SDL_CreateWindow(spec.title.c_str(), x, y, spec.width, spec.height, flags);
    if (!rt.window)
        return false;
    rt.dragBand = spec.dragBand;
    rt.measuring = true;
    rt.resumed = Clock::now();
    rt.gaps = {};
    SDL_SetWindowHitTest(rt.window, HitTest, nullptr);
    // Until the first UiPresent the image counts as window-sized, so ToImage leaves positions
    // alone.
    rt.imageWidth = spec.width;
    rt.imageHeight = spec.height;
    return true;
}

void UiDestroyWindow() {
    UiRuntime& rt = Rt();
    if (rt.window)
        SDL_DestroyWindow(rt.window);
    rt.window = nullptr;
}

bool UiHasWindow() {
    return Rt().window != nullptr;
}
void UiSetHandler(UiHandler handler) {
    Rt().handler = std::move(handler);
}

void UiPresent(const uint8_t* bgr, int width, int height, int stride, const UiRect* rects, int count) {
    UiRuntime& rt = Rt();
    if (!rt.window || !bgr || width <= 0 || height <= 0)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(rt.window);
    if (!target)
        return;
    // The surface borrows the caller's pixels and only reads them, so the buffer need live no
    // longer than this call.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgr), width, height, 24,
                                                             stride, SDL_PIXELFORMAT_BGR24);
    if (!source)
        return;
    rt.imageWidth = width;
    rt.imageHeight = height;
    if (target->w == width && target->h == height) {
        std::vector<SDL_Rect> update;
        if (count <= 0 || !rects) {
            update.push_back(SDL_Rect{0, 0, width, height});
        } else {
            for (int i = 0; i < count; ++i) {
                SDL_Rect r{rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                           rects[i].bottom - rects[i].top};
                if (r.w > 0 && r.h > 0)
                    update.push_back(r);
            }
        }
        for (SDL_Rect r : update) {
            // SDL_BlitSurface writes the clipped area back into its target rect; working on copies
            // keeps update whole for the call after the loop.
            SDL_Rect dst = r;
            SDL_BlitSurface(source, &r, target, &dst);
        }
        SDL_UpdateWindowSurfaceRects(rt.window, update.data(), static_cast<int>(update.size()));
    } else {
        SDL_BlitScaled(source, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(rt.window);
    }
    SDL_FreeSurface(source);
}

void UiRaise() {
    if (!Rt().window)
        return;
    SDL_RestoreWindow(Rt().window);
    SDL_RaiseWindow(Rt().window);
}

void UiMinimise() {
    if (Rt().window)
        SDL_MinimizeWindow(Rt().window);
}

void UiCaptureMouse(bool on) {
    // Keeps what was asked for, not whether SDL granted it.
    Rt().capture = on;
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool UiHasMouseCapture() {
    return Rt().capture;
}
void UiShowCursor(bool on) {
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void UiSetTimer(uint32_t id, int periodMs, bool periodic) {
    Timer t;
    // A period of 0 would be due at every turn and keep the loop from ever waiting.
    t.periodMs = std::max(periodMs, 1);
    t.periodic = periodic;
    t.due = Clock::now() + std::chrono::milliseconds(t.periodMs);
    Rt().timers[id] = t;
}

void UiKillTimer(uint32_t id) {
    Rt().timers.erase(id);
}

int UiRun() {
    UiRuntime& rt = Rt();
    // The flag stays set, so another UiRun returns at once until UiShutdown and UiInit have run.
    while (!rt.quit)
        Turn(1000);
    LoopReached(); // the work that ended the loop counts too
    return rt.quitCode;
}

// Only sets the flag: the turn in progress still hands out its events and posted work. Nested
// loops test the same flag, so they end as well.
void UiQuit(int code) {
    Rt().quit = true;
    Rt().quitCode = code;
}

namespace {

std::atomic<int> g_nestedDepth{0};

struct NestedScope {
    NestedScope() { g_nestedDepth.fetch_add(1); }
    ~NestedScope() { g_nestedDepth.fetch_sub(1); }
    NestedScope(const NestedScope&) = delete;
    NestedScope& operator=(const NestedScope&) = delete;
};

} // namespace

int UiNestedDepth() {
    return g_nestedDepth.load();
}

// done is asked before each turn, so nothing is dispatched if it already holds. A quit ends the
// loop with done still false, so a caller cannot take the return as success.
void UiRunNested(const std::function<bool()>& done) {
    UiRuntime& rt = Rt();
    const NestedScope nested;
    while (!rt.quit && !done())
        Turn(1000);
}

// One pass with no waiting. LoopReached comes first to close the gap made by the work that called
// it.
void UiPump() {
    LoopReached();
    const NestedScope nested;
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        Translate(ev);
    RunPosted();
    FireTimers();
}

UiTickGaps UiTickGapStats() {
    return Rt().gaps;
}

void UiPost(std::function<void()> fn) {
    std::lock_guard lock(g_postMutex);
    if (!g_postOpen)
        return;
    g_posted.push_back(std::move(fn));
    // The event only wakes the loop; the work itself is in g_posted. One wake may drain several
    // items, and later events then find the queue empty.
    SDL_Event ev{};
    ev.type = g_wakeEvent;
    SDL_PushEvent(&ev);
}

void UiKeepAwake(bool on) {
    // SDL inhibits the screen saver (and, through the desktop's inhibit service, idle sleep).
    UiRuntime& rt = Rt();
    // Two requests need two releases: on, on, off leaves 1 and the screen saver stays off. A
    // release too many is clamped to 0 and so takes nothing from the next request.
    rt.keepAwake += on ? 1 : -1;
    if (rt.keepAwake < 0)
        rt.keepAwake = 0;
    if (rt.keepAwake > 0) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

// buttons == 1 asks Yes or No; any other value shows only OK. The result is 1 for Yes or OK, else
// 0. When no box can be shown, the text goes to stderr and a question counts as No, a notice as
// OK.
int UiSystemMessageBox(std::string_view title, std::string_view text, int buttons) {
    std::string t(title), m(text);
    const int unanswered = buttons == 1 ? 0 : 1;
    if (!Rt().initialised || Rt().headless) {
        fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
        return unanswered;
    }
    const SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}};
    const SDL_MessageBoxButtonData yesNo[] = {{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
                                              {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"}};
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = Rt().window;
    data.title = t.c_str();
    data.message = m.c_str();
    data.numbuttons = buttons == 1 ? 2 : 1;
    data.buttons = buttons == 1 ? yesNo : ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
        return unanswered;
    }
    return pressed == 1 ? 1 : 0;
}

} // namespace platform
