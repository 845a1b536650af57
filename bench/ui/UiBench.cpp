// One whole update through the real program, headless, driven the way a user would drive it:
// the start screen finds the medium's vehicle, the pilot presses the update button, answers the
// format question with Yes and leaves from the finish screen. At the end it prints how long the
// user-interface thread stayed away from its loop at most (the longest tick gap).
//
// Run by bench/ui/run.sh, which lays out the program folder, the reference server (throttled),
// the declared medium and the settings; alone it needs SDL_VIDEODRIVER=dummy and that setup.
#include "app/Shell.h"
#include "app/UpdateOutcome.h"
#include "platform/Ui.h"
#include "root/CTrovaCNS_App.h"
#include "root/Wiring.h"
#include "screens/update/DLG_CAR_INFO.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/CloseRequest.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kPilotTimer = 4242;
constexpr int kPilotMs = 200;
constexpr auto kGiveUpAfter = std::chrono::minutes(5);
constexpr int kFinishScreen = 115;

struct Pilot {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool pressedUpdate = false;
    bool finished = false;
    bool timedOut = false;
    int boxes = 0;
};
Pilot g_pilot;

void Press(int x, int y) {
    UI_MouseDown(x, y, 1);
    UI_MouseUp(x, y, 0);
}

// A box: the first button (Yes or OK), as a user who goes on with the update would answer.
void AnswerBox(CMessageBoxDlg& box) {
    ++g_pilot.boxes;
    std::fprintf(stderr, "bench_ui: box \"%s\" answered with its first button\n", box.Line(0).c_str());
    UIBTN* first = box.Buttons().ItemById(CMessageBoxDlg::IDYES);
    if (first == nullptr)
        first = box.Buttons().ItemById(CMessageBoxDlg::IDOK);
    if (first == nullptr)
        return;
    const XRECT r = first->Rect();
    Press(box.Left() + (r.left + r.right) / 2, box.Top() + (r.top + r.bottom) / 2);
}

void Leave() {
    g_pilot.finished = true;
    app::ExitRequest request = workflow::CloseRequestNow();
    request.ask = false;
    app::ConfirmExitAndReport(request);
}

void Step() {
    if (app::IsClosing())
        return;
    if (std::chrono::steady_clock::now() - g_pilot.start > kGiveUpAfter) {
        g_pilot.timedOut = true;
        Leave();
        return;
    }
    UI_VW* current = UI_GetCurrent();
    if (auto* box = dynamic_cast<CMessageBoxDlg*>(current)) {
        AnswerBox(*box);
        return;
    }
    if (current != nullptr && current->Id() == kFinishScreen) {
        Leave();
        return;
    }
    screens::DLG_CAR_INFO* update = screens::CurrentUpdateScreen();
    if (update != nullptr && current == update && !g_pilot.pressedUpdate &&
        update->Controller().GetCurrentUpdateState() == workflow::CURRENT_STATE_READY) {
        g_pilot.pressedUpdate = true;
        Press(615, 450); // the main button
    }
}

} // namespace

int main() {
    app::WireShell();
    app::ViewHooks views = app::MakeViewHooks();
    auto timers = views.timer;
    views.timer = [timers](uint32_t id) {
        if (id == kPilotTimer)
            Step();
        else if (timers)
            timers(id);
    };
    app::CTrovaCNS_App application(app::MakeStartHooks(), std::move(views));
    int exitCode = 0;
    if (!application.InitInstance(&exitCode)) {
        application.ExitInstance();
        std::fprintf(stderr, "bench_ui: the program did not start (%d)\n", exitCode);
        return 1;
    }
    platform::UiSetTimer(kPilotTimer, kPilotMs, true);
    application.Run();
    const platform::UiTickGaps gaps = platform::UiTickGapStats();
    application.ExitInstance();
    const bool copied = app::LastUpdateOutcome().kind == app::OutcomeKind::kCopied;
    if (!g_pilot.finished || g_pilot.timedOut || !copied) {
        std::fprintf(stderr, "bench_ui: the update did not finish (pressed %d, copied %d, timed out %d)\n",
                     g_pilot.pressedUpdate, copied, g_pilot.timedOut);
        return 1;
    }
    std::printf("longest UI tick gap: %lld ms (%d over 50 ms in %lld turns)\n",
                static_cast<long long>(gaps.longestMs), gaps.over50Ms, static_cast<long long>(gaps.turns));
    return 0;
}
