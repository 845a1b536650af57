#include "ScreensMainFixture.h"

#include <chrono>
#include <thread>

#include "app/AppState.h"
#include "app/Shell.h"
#include "base/Clock.h"
#include "media/MediaSeams.h"
#include "screens/main/MainScreen.h"
#include "screens/wait/WaitPopup.h"
#include "service/UpdateFacts.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"

namespace screenstest {

namespace {
// TearDown clears the openers by this list, so it must name every kind SetUp registers, or a
// recorder would stay installed for later tests.
constexpr screens::ScreenKind kKinds[] = {screens::ScreenKind::Main, screens::ScreenKind::DriveChooser,
                                          screens::ScreenKind::VehicleSelect, screens::ScreenKind::Update,
                                          screens::ScreenKind::Finish};
// With the kind as template argument, each instance is a plain function without arguments that can
// serve as an opener.
template <screens::ScreenKind K> void Record() {
    Opened().push_back(K);
}
} // namespace

std::vector<screens::ScreenKind>& Opened() {
    static std::vector<screens::ScreenKind> opened;
    return opened;
}

std::atomic<int>& Fetches() {
    static std::atomic<int> fetches{0};
    return fetches;
}

MainHookLog& HookLog() {
    static MainHookLog log;
    return log;
}

void FillFakeCatalogue() {
    workflow::SubmodelEntry std;
    std.code = "STD";
    std.name = "스탠다드";
    workflow::SubmodelEntry pro;
    pro.code = "PRO";
    pro.name = "프로";
    std::vector<workflow::ModelEntry> models(2);
    models[0].code = "ALDER";
    models[0].name = "알더";
    models[0].submodels = {std};
    models[1].code = "BIRCH";
    models[1].name = "버치";
    models[1].submodels = {pro};
    workflow::Catalogue().Assign(std::move(models));
}

void ScreensFixture::SetUp() {
    MediaFixture::SetUp();
    ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
    app::ResetShellForTest();
    UI_SetTickInterval(250);
    Opened().clear();
    // Back to the defaults: retry questions are answered false, message boxes 1. The hooks read
    // the answers when called, so a test can change them after SetUp.
    HookLog() = MainHookLog{};
    Fetches().store(0);
    screens::SetScreenOpener(screens::ScreenKind::Main, &Record<screens::ScreenKind::Main>);
    screens::SetScreenOpener(screens::ScreenKind::DriveChooser, &Record<screens::ScreenKind::DriveChooser>);
    screens::SetScreenOpener(screens::ScreenKind::VehicleSelect, &Record<screens::ScreenKind::VehicleSelect>);
    screens::SetScreenOpener(screens::ScreenKind::Update, &Record<screens::ScreenKind::Update>);
    screens::SetScreenOpener(screens::ScreenKind::Finish, &Record<screens::ScreenKind::Finish>);
    screens::RegisterWaitPopup();
    // Both strings are ignored; the match comes from AutoSelectFromMedium alone.
    media::SetVehicleMatcher(
        [](const std::string&, const std::string&) { return workflow::AutoSelectFromMedium(); });

    screens::MainScreenHooks& hooks = screens::MainHooks();
    hooks.fetchCatalogue = [](workflow::WorkerThread::Context&) {
        // Counted before the catalogue is filled, so a count of 1 does not yet mean the models are
        // there.
        Fetches().fetch_add(1);
        FillFakeCatalogue();
    };
    hooks.askRetry = [](std::string_view title, std::string_view text) {
        HookLog().retryQuestions.push_back(std::string(title) + "|" + std::string(text));
        return HookLog().retryAnswer;
    };
    hooks.popupMessage = [](std::string_view text, std::string_view title, int) {
        HookLog().popups.push_back(std::string(title) + "|" + std::string(text));
        return HookLog().popupAnswer;
    };
    hooks.endProgram = [] { ++HookLog().programEnds; };
}

void ScreensFixture::TearDown() {
    UI_CloseAll();
    Screen_Destroy();
    screens::ResetMainHooks();
    for (screens::ScreenKind kind : kKinds)
        screens::SetScreenOpener(kind, nullptr);
    screens::SetWaitPopupOps({});
    app::ResetShellForTest();
    UI_SetTickInterval(1000);
    workflow::Catalogue().Clear();
    workflow::SetSelection({});
    app::App().startCheckPending.store(0);
    app::ClearUpdateOutcome();
    service::Facts().latest = {};
    MediaFixture::TearDown();
}

std::string ScreensFixture::Card(char letter, const std::string& name, const std::string& firmwareLine) {
    const std::string folder = DeclareCard(letter, name);
    if (!firmwareLine.empty())
        mediatest::WriteFile(std::filesystem::path(folder) / "swversion/swversion.info", firmwareLine);
    return folder;
}

void ScreensFixture::Tick() {
    UI_TimerTick();
}

// The condition is tested before each tick, so one that already holds costs no tick. The sleep
// gives worker threads real time: 400 ticks take at least 2 s, while the tick clock moves on 100 s
// at 250 ms each.
bool ScreensFixture::TickUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Catches a condition that came true during the last tick or sleep.
    return done();
}

} // namespace screenstest
