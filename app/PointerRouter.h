#pragma once
// Pointer routing of the main window: a press inside the drag band moves the window (the platform
// does that through its hit test); other presses go to the current screen, and a release carries
// the press position when the pointer moved less than the tap tolerance.
#include <cstdint>

namespace app {

struct PointerTarget {
    int screen = 0; // the screen that received the press (0: none)
    int x = 0, y = 0;
};

class PointerRouter {
  public:
    static constexpr int kTapTolerance = 5;

    void Press(int screen, int x, int y);
    void Move(int x, int y); // while the button is held
    // The position the release is delivered at, and whether it goes to `currentScreen` at all.
    bool Release(int currentScreen, int x, int y, int& outX, int& outY);
    bool Held() const { return m_held; }
    int PressedScreen() const { return m_press.screen; }

  private:
    bool m_held = false;
    PointerTarget m_press;
    int m_maxDistance = 0;
};

} // namespace app
