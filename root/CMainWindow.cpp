/*
 * Turns platform events into calls on the view hooks. Create makes the window, installs OnEvent as
 * its handler and then lets windowCreated choose the first screen. OnEvent sorts events by kind;
 * pointer events pass through m_pointer, which decides whether a release goes on, and keys through
 * OnKey, which pairs a release with its press. Each hook is tested before it is called, so an
 * unset one drops the event.
 */
#include "root/CMainWindow.h"

#include "app/Shell.h"
#include "workflow/CloseRequest.h"

namespace app {

bool CMainWindow::Create() {
    platform::UiWindowSpec spec;
    spec.title = "Mirevo QRNB";
    spec.width = kWidth;
    spec.height = kHeight;
    spec.dragBand = {0, 0, 808, 36};
    if (!platform::UiCreateWindow(spec))
        return false;
    platform::UiSetHandler([this](const platform::UiEvent& e) { OnEvent(e); });
    platform::UiShowCursor(true);
    if (m_hooks.windowCreated)
        m_hooks.windowCreated();
    return true;
}

void CMainWindow::Destroy() {
    // The timer stops before the window goes, so no further tick is asked for while it is being
    // taken down.
    platform::UiKillTimer(kMainTimerId);
    platform::UiDestroyWindow();
    platform::UiQuit(0);
}

void CMainWindow::OnMouse(const platform::UiEvent& e) {
    switch (e.kind) {
    case platform::UiEvent::kMouseDown:
        m_pointer.Press(Current(), e.x, e.y);
        platform::UiCaptureMouse(true);
        if (m_hooks.mouseDown)
            m_hooks.mouseDown(e.x, e.y);
        break;
    case platform::UiEvent::kMouseMove:
        m_pointer.Move(e.x, e.y);
        if (m_hooks.mouseMove)
            m_hooks.mouseMove(e.x, e.y, m_pointer.Held());
        break;
    case platform::UiEvent::kMouseUp: {
        // Capture ends before the mouseUp hook runs, so a handler that opens a dialog does not do
        // so with the mouse still captured. The hook gets x and y as they stand after Release.
        platform::UiCaptureMouse(false);
        int x = e.x, y = e.y;
        if (m_pointer.Release(Current(), e.x, e.y, x, y) && m_hooks.mouseUp)
            m_hooks.mouseUp(x, y);
        break;
    }
    case platform::UiEvent::kWheel:
        if (m_hooks.wheel)
            m_hooks.wheel(e.x, e.y, e.wheel);
        break;
    default:
        break;
    }
}

void CMainWindow::OnKey(const platform::UiEvent& e) {
    if (e.kind == platform::UiEvent::kKeyDown) {
        m_keyDownKey = e.key;
        m_keyDownScreen = Current();
        if (m_hooks.keyDown)
            m_hooks.keyDown(e.key);
        return;
    }
    // A key-up only reaches the screen that saw its key-down, and never the start screen.
    int screen = Current();
    bool matches = e.key == m_keyDownKey && screen == m_keyDownScreen && screen != UI_SPLASH;
    // Cleared by every key-up, matching or not. Press A, press B, release A: A is not the
    // remembered B, so nothing is passed on, and the later release of B meets −1 and is dropped
    // too.
    m_keyDownKey = -1;
    if (matches && m_hooks.keyUp)
        m_hooks.keyUp(e.key);
}

void CMainWindow::OnEvent(const platform::UiEvent& e) {
    using K = platform::UiEvent;
    switch (e.kind) {
    case K::kMouseDown:
    case K::kMouseUp:
    case K::kMouseMove:
    case K::kWheel:
        OnMouse(e);
        break;
    case K::kKeyDown:
    case K::kKeyUp:
        OnKey(e);
        break;
    case K::kText:
        if (m_hooks.text)
            m_hooks.text(e.text);
        break;
    case K::kTimer:
        if (e.timerId == kMainTimerId) {
            OnMainTimerTick();
        } else if (m_hooks.timer) {
            m_hooks.timer(e.timerId);
        }
        break;
    case K::kActivate:
        if (m_hooks.paintNow)
            m_hooks.paintNow();
        break;
    case K::kExpose:
        if (m_hooks.present)
            m_hooks.present();
        break;
    case K::kCloseRequest:
        ConfirmExitAndReport(workflow::CloseRequestNow());
        break;
    }
}

} // namespace app
