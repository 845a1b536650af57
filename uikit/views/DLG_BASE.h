#pragma once
// The screen base: one button container owned by the view and a background image. Presses and
// releases go to the container; a key whose code equals a button's identifier presses it and
// its release clicks it. Click 0 closes the program (through the close hook), 522 minimises.
#include <functional>

#include "uikit/draw/XBMP.h"
#include "uikit/views/UI_VW.h"
#include "uikit/widgets/UICC.h"

class DLG_BASE : public UI_VW {
  public:
    static constexpr int kCloseId = 0;
    static constexpr int kMinimiseId = 522;
    static constexpr int kDefaultCellW = 68;
    static constexpr int kDefaultCellH = 66;

    explicit DLG_BASE(int id) : UI_VW(id) {}

    int OnShow() override;
    void OnHide() override {}
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnKeyDown(int key) override;
    int OnKeyUp(int key) override;
    void OnTick() override {}
    // 21–23.
    virtual void SetBackground(int number, int cellW, int cellH);
    virtual void Reserved22() {}
    virtual void OnCustomNotify(int /*a*/, int /*b*/) {}

    UICC& Buttons() { return m_buttons; }
    XBMP& Background() { return m_background; }

    // What control 0 runs: the application's close procedure (the shell installs it).
    using CloseHook = std::function<void()>;
    static void SetCloseHook(CloseHook hook);

  protected:
    UICC m_buttons;
    XBMP m_background;
};
