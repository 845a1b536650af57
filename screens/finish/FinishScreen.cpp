#include "screens/finish/FinishScreen.h"

#include "screens/ScreenNavigation.h"
#include "screens/finish/UI_FINI.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

UI_FINI* g_finish = nullptr;

// Clears the singleton pointer however the screen goes (closed, or every view closing at exit).
class SingletonFinish final : public UI_FINI {
  public:
    ~SingletonFinish() override {
        if (g_finish == this) {
            g_finish = nullptr;
        }
    }
};

} // namespace

UI_FINI* FinishScreenView() {
    return g_finish;
}

void ShowFinishScreen() {
    if (g_finish == nullptr) {
        g_finish = UI_Create<SingletonFinish>();
    }
    // A full screen is the bottom view: current again whenever a popup over it closes.
    UI_SetRoot(g_finish);
    UI_Show(g_finish, nullptr);
    UI_Activate(g_finish, nullptr);
    Screen_Invalidate(nullptr);
}

void CloseFinishScreen() {
    UI_FINI* view = g_finish;
    if (view == nullptr) {
        return;
    }
    g_finish = nullptr;
    UI_Close(view);
    Screen_Invalidate(nullptr);
}

void RegisterFinishScreen() {
    SetScreenOpener(ScreenKind::Finish, &ShowFinishScreen);
}

} // namespace screens
