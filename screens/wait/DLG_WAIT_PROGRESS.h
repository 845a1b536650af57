#pragma once
// The wait popup: the skin's wait picture (pack image 30) centred on the screen with one or two
// lines of text, drawn over the view that was current when it opened. The screen underneath keeps
// working: the popup hands its ticks on to that view. User-interface thread only.
#include <string>
#include <string_view>

#include "uikit/draw/XBMP.h"
#include "uikit/views/UI_VW.h"

class DLG_WAIT_PROGRESS : public UI_VW {
  public:
    static constexpr int kViewId = 109;
    static constexpr int kBackgroundImage = 30;
    static constexpr int kMargin = 8;
    static constexpr size_t kLineBytes = 100;
    // Without the skin picture the popup keeps this size and draws a plain panel.
    static constexpr int kPlainW = 440, kPlainH = 150;

    DLG_WAIT_PROGRESS();
    ~DLG_WAIT_PROGRESS() override;

    // Line 1, line 2 cleared; line 1 and line 2. Each redraws the popup at once when it is shown.
    void SetText(std::string_view line1, int value = 0);
    void SetTexts(std::string_view line1, std::string_view line2, int value = 0);
    const std::string& Line1() const { return m_line1; }
    const std::string& Line2() const { return m_line2; }
    int Value() const { return m_value; }
    bool IsRunning() const { return m_running; }
    void SetRunning(bool on) { m_running = on; }
    // Where the picture lies (its top-left corner) and its size.
    int ImageLeft() const { return m_imageX; }
    int ImageTop() const { return m_imageY; }
    int ImageWidth() const { return m_imageW; }
    int ImageHeight() const { return m_imageH; }

    int OnShow() override;
    void OnHide() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int /*x*/, int /*y*/, int /*buttons*/) override { return 1; }
    int OnMouseUp(int /*x*/, int /*y*/, int /*buttons*/) override { return 1; }
    void OnTick() override;

  private:
    void Layout();
    void RepaintNow();

    XBMP m_background;
    std::string m_line1, m_line2;
    int m_value = 0;
    bool m_running = false;
    int m_imageX = 0, m_imageY = 0;
    int m_imageW = kPlainW, m_imageH = kPlainH;
};

namespace screens {

// Opens the popup over the current view (kept with its texts when one is open already), sets
// its texts, closes it (giving the current-view role back), and tells whether one is open.
void OpenWaitPopupView(const std::string& line1, const std::string& line2);
void SetWaitPopupTexts(const std::string& line1, const std::string& line2);
void CloseWaitPopupView();
bool IsWaitPopupViewOpen();
// The open popup, or null.
DLG_WAIT_PROGRESS* WaitPopupView();

// Plugs the operations above into the screens' navigation seams.
void RegisterWaitPopup();

} // namespace screens
