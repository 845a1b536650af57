#pragma once
// The application shell's process-wide flags, the timer gate and the two exits. The steps that
// belong to other subsystems are reached through ShellHooks, which the composition root fills.
#include "app/ResultReport.h"

#include <atomic>
#include <functional>
#include <string>

namespace app {

// Screen identifiers.
enum ScreenId {
    UI_SPLASH = 101,
    DLG_WAIT_PROGRESS = 109,
    UI_MAIN = 112,
    DLG_CAR_INFO = 113,
    DLG_CAR_SELECT = 114,
    UI_FINI = 115,
};

inline constexpr uint32_t kMainTimerId = 7070;
inline constexpr int kMainTimerMs = 250;

struct ExitRequest {
    int32_t resultCode = -1; // −1: no result is sent
    std::string message;
    std::string accessToken; // empty: no server session to end
    bool ask = true;
};

enum MessageStyle { kMsgOk = 0, kMsgYesNo = 1, kMsgError = 2, kMsgQuestion = 3 };

struct ShellHooks {
    // Message boxes on the UI thread; returns 1 for OK/Yes, 0 for No.
    std::function<int(const std::string& text, const std::string& title, int style)> messageBox;
    std::function<void()> saveCrcCacheIfChanged;
    std::function<void(int code, const std::string& message)> reportResult;
    std::function<void(const std::string& token)> closeSession;
    std::function<void()> stopAllWorkers;
    std::function<void()> closeAllScreens;
    std::function<void()> destroyMainWindow;
    std::function<void()> toolkitTick; // the toolkit's tick (views)
    std::function<void()> screenTimer; // the current screen's timer handler
    std::function<bool()> mouseCaptured;
};
ShellHooks& Hooks();

// Flags.
void SetQuit();
bool IsQuitting();
bool IsClosing();
void SetClosing();

// Skips timer work for seconds × 1000 / 250 ticks; 0 clears the counter.
void SuspendTimerWork(int seconds);
int TimerSuspendCount();

// The 250 ms tick: gated by the closing flag and the suspend counter.
void OnMainTimerTick();

void ConfirmExit(bool ask);
void ConfirmExitAndReport(const ExitRequest& request);

// The request a window-close makes, from the update's start and end times; a failed run reports
// its failure (code 0 and why), never "I'm ok". workflow::CloseRequestNow() gives it the run's
// values as they are now.
ExitRequest CloseRequestFromTimes(const std::string& start, const std::string& end, const std::string& token,
                                  const UpdateOutcome& outcome = {});

// Tests: back to the starting state.
void ResetShellForTest();

} // namespace app
