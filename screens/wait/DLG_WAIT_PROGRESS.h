#pragma once
// The wait popup: the skin's wait picture (pack image 30) centred on the screen with one or two
// lines of text, drawn over the view that was current when it opened. The screen underneath keeps
// working: the popup hands its ticks on to that view. A wait that lasts shows the seconds it has
// taken, and a popup opened for work the user may walk away from (a server that does not answer)
// carries a close mark that asks to end the program. User-interface thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/ScreenNavigation.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/UI_VW.h"
#include "uikit/widgets/UICC.h"

class DLG_WAIT_PROGRESS : public UI_VW {
  public:
    static constexpr int kViewId = 109;
    static constexpr int kBackgroundImage = 30;
    static constexpr int kMargin = 8;
    static constexpr size_t kLineBytes = 100;
    // Without the skin picture the popup keeps this size and draws a plain panel.
    static constexpr int kPlainW = 440, kPlainH = 150;
    static constexpr int kQuitId = 1002;
    static constexpr int kQuitSize = 26; // the close mark, at the picture's top-right corner
    static constexpr int kElapsedAfterSeconds = 5;

    DLG_WAIT_PROGRESS();
    ~DLG_WAIT_PROGRESS() override;

    // Closes the open popup, giving the current-view role back to the view it was opened over;
    // nothing when none is open.
    static void CloseOpen();

    // Line 1, line 2 cleared; line 1 and line 2. Each redraws the popup at once when it is shown.
    void SetText(std::string_view line1, int value = 0);
    void SetTexts(std::string_view line1, std::string_view line2, int value = 0);
    const std::string& Line1() const { return m_line1; }
    const std::string& Line2() const { return m_line2; }
    int Value() const { return m_value; }
    bool IsRunning() const { return m_running; }
    // Starting to run also starts the clock of the elapsed seconds.
    void SetRunning(bool on);
    // Shows or hides the close mark that asks to end the program.
    void SetClose(screens::WaitClose close);
    bool HasQuit() const;
    XRECT QuitRect() const;
    // The elapsed-time line ("12초 경과"), empty before the first seconds have passed.
    const std::string& ElapsedText() const { return m_elapsed; }
    // Where the picture lies (its top-left corner) and its size.
    int ImageLeft() const { return m_imageX; }
    int ImageTop() const { return m_imageY; }
    int ImageWidth() const { return m_imageW; }
    int ImageHeight() const { return m_imageH; }

    int OnShow() override;
    void OnHide() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    void OnTick() override;

  private:
    void Layout();
    void RepaintNow();
    void UpdateElapsed();

    XBMP m_background;
    std::string m_line1, m_line2;
    int m_value = 0;
    bool m_running = false;
    uint32_t m_startTick = 0;
    std::string m_elapsed;
    UICC m_quit;
    bool m_titleClosePressed = false; // the press began on the window's close button
    int m_imageX = 0, m_imageY = 0;
    int m_imageW = kPlainW, m_imageH = kPlainH;
};
