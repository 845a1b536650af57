#pragma once
// A free-floating popup that shows one view in a picture of its own, over the main window. While
// it is open the main window takes no input: pointer input goes to the popup (in the popup's own
// coordinates), and a press in its top strip (0,0)–(500,30) drags it. One at a time.
#include <memory>

#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"
#include "uikit/views/UI_VW.h"

class CMessageWindow {
  public:
    static constexpr int kDragStripW = 500;
    static constexpr int kDragStripH = 30;

    explicit CMessageWindow(UI_VW& view);
    bool Create(); // the picture of the view's size; false when it cannot be made

    UI_VW& View() const { return m_view; }
    int Left() const { return m_x; }
    int Top() const { return m_y; }
    void Compose(XDC& target);
    int MouseDown(int x, int y, int buttons);
    int MouseMove(int x, int y, int buttons);
    int MouseUp(int x, int y, int buttons);

  private:
    UI_VW& m_view;
    XDIB m_dib;
    XDC m_dc;
    int m_x = 0, m_y = 0;
    bool m_dragging = false;
    bool m_captured = false;
    int m_grabX = 0, m_grabY = 0;
};

// 1 on success; 0 with no view or when the popup cannot be made (then nothing opens). An open
// popup is replaced.
int MessageWindow_Open(UI_VW* view);
// Closes the popup of that view (any popup with null).
void MessageWindow_Close(UI_VW* view);
bool MessageWindow_IsOpen();
CMessageWindow* MessageWindow_Current();

// For the input routing and the paint.
void MessageWindow_Compose(XDC& target);
int MessageWindow_MouseDown(int x, int y, int buttons);
int MessageWindow_MouseMove(int x, int y, int buttons);
int MessageWindow_MouseUp(int x, int y, int buttons);
