#pragma once
// The updater's one top-level window: creates the platform window, routes pointer, keyboard,
// timer and activation events to the shell and the current screen, and presents what the toolkit
// painted.
#include "app/PointerRouter.h"
#include "platform/Ui.h"

#include <functional>

namespace app {

// What the window needs from the toolkit's view manager; the composition root fills it.
struct ViewHooks {
    std::function<int()> currentScreen; // identifier of the current screen, 0 when none
    std::function<void()> paintNow;     // paint the current screen and present it
    std::function<void()> present;      // present the last painted image again
    std::function<void(int x, int y)> mouseDown;
    std::function<void(int x, int y)> mouseUp;
    std::function<void(int x, int y, bool held)> mouseMove;
    std::function<void(int x, int y, int wheel)> wheel;
    std::function<void(int key)> keyDown;
    std::function<void(int key)> keyUp;
    std::function<void(const std::string& text)> text;
    std::function<void(uint32_t timerId)> timer; // timers other than the main one
    std::function<void()> windowCreated;         // choose and show the first screen
};

class CMainWindow {
  public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 600;

    explicit CMainWindow(ViewHooks hooks) : m_hooks(std::move(hooks)) {}
    bool Create();
    void Destroy();
    void OnEvent(const platform::UiEvent& e);

  private:
    int Current() const { return m_hooks.currentScreen ? m_hooks.currentScreen() : 0; }
    void OnMouse(const platform::UiEvent& e);
    void OnKey(const platform::UiEvent& e);

    ViewHooks m_hooks;
    PointerRouter m_pointer;
    int m_keyDownKey = -1;
    int m_keyDownScreen = 0;
};

} // namespace app
