#include "screens/main/MainScreen.h"

#include "app/Shell.h"
#include "screens/ScreenNavigation.h"
#include "screens/main/UI_MAIN.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViews.h"
#include "workflow/CatalogueLoader.h"

namespace screens {
namespace {

UI_MAIN* g_main = nullptr;

// Clears the singleton pointer however the screen goes (leaving, or every view closing at exit).
class SingletonMainScreen final : public UI_MAIN {
  public:
    ~SingletonMainScreen() override {
        if (g_main == this) {
            g_main = nullptr;
        }
    }
};

MainScreenHooks DefaultHooks() {
    MainScreenHooks hooks;
    hooks.fetchCatalogue = [](workflow::WorkerThread::Context& worker) { workflow::LoadCatalogue(worker); };
    hooks.askRetry = [](std::string_view title, std::string_view text) {
        return UI_ChoicePopup(text, title, "다시 시도", "종  료") == CMessageBoxDlg::IDYES;
    };
    hooks.popupMessage = [](std::string_view text, std::string_view title, int style) {
        return UI_MessagePopup(text, title, style);
    };
    hooks.endProgram = [] { app::ConfirmExit(false); };
    return hooks;
}

} // namespace

MainScreenHooks& MainHooks() {
    static MainScreenHooks hooks = DefaultHooks();
    return hooks;
}

void ResetMainHooks() {
    MainHooks() = DefaultHooks();
}

UI_MAIN* MainScreenView() {
    return g_main;
}

void ShowMainScreen() {
    if (g_main == nullptr) {
        g_main = UI_Create<SingletonMainScreen>();
    }
    g_main->ResetForShow();
    // A full screen is the bottom view: current again whenever a popup over it closes.
    UI_SetRoot(g_main);
    UI_Show(g_main, nullptr);
    UI_Activate(g_main, nullptr);
    Screen_Invalidate(nullptr);
}

void CloseMainScreen() {
    UI_MAIN* view = g_main;
    if (view == nullptr) {
        return;
    }
    g_main = nullptr;
    UI_Close(view);
}

void LeaveMainScreen() {
    UI_MAIN* view = g_main;
    if (view == nullptr) {
        return;
    }
    const bool hasRecord = view->MediumHasRecord();
    const bool fromMedium = view->VehicleFromMedium();
    CloseMainScreen();
    if (hasRecord) {
        if (!fromMedium) {
            SetLeftMainFromMedium();
        }
        ShowScreen(fromMedium ? ScreenKind::Update : ScreenKind::VehicleSelect);
    }
    Screen_Invalidate(nullptr);
}

void RegisterMainScreen() {
    SetScreenOpener(ScreenKind::Main, &ShowMainScreen);
}

} // namespace screens
