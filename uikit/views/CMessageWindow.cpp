/*
 * Holds at most one open floating popup and hands it paint and pointer input. Window() owns the
 * open popup; closing or replacing it moves it to Closed(), where it stays until the next compose
 * or press at the latest. The popup subtracts its position from pointer coordinates and treats a
 * press as a drag or as one for its view, remembering which until the release.
 */
#include "uikit/views/CMessageWindow.h"

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiDibCompose.h"

namespace {
std::unique_ptr<CMessageWindow>& Window() {
    static std::unique_ptr<CMessageWindow> window;
    return window;
}

// A popup closed from inside its own handler is deleted at the next entry, not under its feet.
std::unique_ptr<CMessageWindow>& Closed() {
    static std::unique_ptr<CMessageWindow> closed;
    return closed;
}
} // namespace

CMessageWindow::CMessageWindow(UI_VW& view) : m_view(view), m_x(view.Rect().left), m_y(view.Rect().top) {}

bool CMessageWindow::Create() {
    return m_dib.Create(m_view.Rect().Width(), m_view.Rect().Height());
}

void CMessageWindow::Compose(XDC& target) {
    // The target's pixels are taken in before the view paints, so what the view leaves unpainted
    // shows what lies beneath.
    UI_CaptureDib(m_dib, target, m_x, m_y);
    m_dib.Bind(m_dc);
    m_view.OnPaint(m_dc);
    m_dc.Release();
    UI_ComposeDib(m_dib, target, m_x, m_y);
}

int CMessageWindow::MouseDown(int x, int y, int buttons) {
    int lx = x - m_x;
    int ly = y - m_y;
    // The strip is tested first, so the view never sees a press there: (100, 10) starts a drag,
    // (100, 30) goes to the view.
    if (lx >= 0 && ly >= 0 && lx < kDragStripW && ly < kDragStripH && lx < m_dib.Width()) {
        m_dragging = true;
        m_grabX = lx;
        m_grabY = ly;
        return 1;
    }
    if (lx < 0 || ly < 0 || lx >= m_dib.Width() || ly >= m_dib.Height()) {
        return 0;
    }
    // Once captured, the release reaches the view even when the pointer has left the popup by
    // then.
    m_captured = true;
    return m_view.OnMouseDown(lx, ly, buttons | 1);
}

int CMessageWindow::MouseMove(int x, int y, int /*buttons*/) {
    if (!m_dragging) {
        return 0;
    }
    // Keeps the grabbed point under the pointer: grabbed at (50, 10) and moved to (300, 150), the
    // popup stands at (250, 140).
    m_x = x - m_grabX;
    m_y = y - m_grabY;
    Screen_Invalidate(nullptr);
    return 1;
}

int CMessageWindow::MouseUp(int x, int y, int buttons) {
    if (m_dragging) {
        m_dragging = false;
        return 1;
    }
    if (!m_captured) {
        return 0;
    }
    m_captured = false;
    return m_view.OnMouseUp(x - m_x, y - m_y, buttons | 1);
}

int MessageWindow_Open(UI_VW* view) {
    if (view == nullptr) {
        return 0;
    }
    // Made completely before the open popup is touched, so a failure leaves that one in place.
    auto window = std::make_unique<CMessageWindow>(*view);
    if (!window->Create()) {
        return 0;
    }
    Closed() = std::move(Window());
    Window() = std::move(window);
    Screen_Invalidate(nullptr);
    return 1;
}

void MessageWindow_Close(UI_VW* view) {
    if (Window() != nullptr && (view == nullptr || &Window()->View() == view)) {
        Closed() = std::move(Window());
        Screen_Invalidate(nullptr);
    }
}

bool MessageWindow_IsOpen() {
    return Window() != nullptr;
}
CMessageWindow* MessageWindow_Current() {
    return Window().get();
}

void MessageWindow_Compose(XDC& target) {
    Closed().reset();
    if (Window() != nullptr) {
        Window()->Compose(target);
    }
}

int MessageWindow_MouseDown(int x, int y, int buttons) {
    Closed().reset();
    return Window() != nullptr ? Window()->MouseDown(x, y, buttons) : 0;
}

int MessageWindow_MouseMove(int x, int y, int buttons) {
    return Window() != nullptr ? Window()->MouseMove(x, y, buttons) : 0;
}

int MessageWindow_MouseUp(int x, int y, int buttons) {
    return Window() != nullptr ? Window()->MouseUp(x, y, buttons) : 0;
}
