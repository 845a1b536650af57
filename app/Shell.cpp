/*
 * Holds the closing flag, gates the main timer and runs the two exits. Both exits pause timer
 * work, ask if told to, save the cache, raise the flags, stop the workers, close the screens and
 * destroy the window; the reporting one then calls the server. The pause is lifted last, whatever
 * the answer was. Most steps are hooks, and an unset one is skipped.
 */
#include "app/Shell.h"

#include "base/Clock.h"

namespace app {
namespace {

std::atomic<bool> g_closing{false};
std::atomic<int> g_suspend{0};

constexpr const char* kExitQuestion = "미레보를 종료하시겠습니까?";
constexpr const char* kExitTitle = "미레보";
constexpr const char* kCancelled = kReportCancelled;

template <typename F, typename... A> void Call(const F& f, A&&... args) {
    if (f)
        f(std::forward<A>(args)...);
}

bool AskExit() {
    // Without a message box hook the answer is no, so an exit that must ask does not happen.
    return Hooks().messageBox && Hooks().messageBox(kExitQuestion, kExitTitle, kMsgQuestion) == 1;
}

} // namespace

ShellHooks& Hooks() {
    static ShellHooks hooks;
    return hooks;
}

void SetQuit() {
    UI_SetQuit(1);
}
bool IsQuitting() {
    return UI_IsQuitting() != 0;
}
bool IsClosing() {
    return g_closing.load();
}
void SetClosing() {
    g_closing.store(true);
}

void SuspendTimerWork(int seconds) {
    // At 250 ms a tick, 100000 seconds make 400000 ticks. The product is formed in 64 bits because
    // seconds * 1000 can overflow an int, and the result is capped at the largest int.
    long long ticks = static_cast<long long>(seconds) * 1000 / kMainTimerMs;
    g_suspend.store(ticks > 0x7fffffff ? 0x7fffffff : static_cast<int>(ticks));
}

int TimerSuspendCount() {
    return g_suspend.load();
}

void OnMainTimerTick() {
    if (IsClosing())
        return;
    if (g_suspend.load() > 0) {
        g_suspend.fetch_sub(1);
        return;
    }
    Call(Hooks().toolkitTick);
    // While the mouse is captured only the toolkit ticks; the current screen's handler waits.
    if (!(Hooks().mouseCaptured && Hooks().mouseCaptured()))
        Call(Hooks().screenTimer);
}

void ConfirmExit(bool ask) {
    // Keeps the screens' timer handlers quiet while the question is open.
    SuspendTimerWork(100000);
    if (!ask || AskExit()) {
        Call(Hooks().saveCrcCacheIfChanged);
        SetQuit();
        Call(Hooks().stopAllWorkers);
        Call(Hooks().closeAllScreens);
        SetClosing();
        Call(Hooks().destroyMainWindow);
    }
    SuspendTimerWork(0);
}

void ConfirmExitAndReport(const ExitRequest& request) {
    SuspendTimerWork(100000);
    if (!request.ask || AskExit()) {
        Call(Hooks().saveCrcCacheIfChanged);
        SetQuit();
        SetClosing();
        Call(Hooks().stopAllWorkers);
        Call(Hooks().closeAllScreens);
        Call(Hooks().destroyMainWindow);
        // The window is gone before the server is called: a slow or silent server keeps nobody
        // looking at a frozen question. Each call has its own time limit.
        if (request.resultCode != -1)
            Call(Hooks().reportResult, request.resultCode, request.message);
        if (!request.accessToken.empty())
            Call(Hooks().closeSession, request.accessToken);
    }
    SuspendTimerWork(0);
}

ExitRequest CloseRequestFromTimes(const std::string& start, const std::string& end, const std::string& token,
                                  const UpdateOutcome& outcome) {
    ExitRequest r;
    r.accessToken = token;
    r.ask = true;
    if (start.empty()) {
        r.resultCode = -1;
        r.message = kCancelled;
    } else if (outcome.Failed()) {
        // Tested before the end time, so a failed run that has one still reports its failure.
        const ResultReport report = ResultReportFor(outcome);
        r.resultCode = report.code;
        r.message = report.message;
    } else if (!end.empty() && start != end) {
        // The times must differ: an end equal to the start counts as cancelled.
        r.resultCode = 1;
        r.message = kReportOk;
    } else {
        r.resultCode = 0;
        r.message = kCancelled;
    }
    return r;
}

void ResetShellForTest() {
    g_closing.store(false);
    g_suspend.store(0);
    UI_SetQuit(0);
    Hooks() = ShellHooks{};
}

} // namespace app
