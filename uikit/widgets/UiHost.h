#pragma once
// The few window services the widgets and views need from the host: timers, the nested modal
// loop, mouse capture and minimising. The shell installs the platform host at start
// (UI_UsePlatformHost, in UiPlatformHost.h); until then a host that does nothing stands in, so
// the toolkit can be driven by tests without a window. Tests install a host of their own and
// deliver timer events through UI_DispatchTimer.
#include <cstdint>
#include <functional>

class UiHost {
  public:
    virtual ~UiHost() = default;
    virtual void SetTimer(uint32_t id, int periodMs) = 0; // periodic; setting again restarts
    virtual void KillTimer(uint32_t id) = 0;
    // Dispatches events until done() is true or the program quits.
    virtual void RunNested(const std::function<bool()>& done) = 0;
    virtual void Minimise() = 0;
    virtual bool HasMouseCapture() = 0;
};

UiHost& UI_Host();
// Installs a host (not owned; null restores the stand-in). Returns the previous one.
UiHost* UI_SetHost(UiHost* host);

// Timers the toolkit owns (the list's auto-repeat) are delivered here by the shell: returns true
// when the id belonged to the toolkit.
using UiTimerHandler = std::function<void()>;
void UI_RegisterTimer(uint32_t id, void* owner, UiTimerHandler handler);
void UI_UnregisterTimer(uint32_t id, void* owner); // only when owner still holds the id
bool UI_DispatchTimer(uint32_t id);
