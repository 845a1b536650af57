#pragma once
// The program's message box: the skin's popup background (pack image 44) with a title, up to
// five lines and its buttons (cells of pack image 45, 210 × 50), run modally over the current
// view. Style bit 1: OK and Cancel; else bit 4: Yes and No; else OK alone; 0x30 marks a warning.
// Results IDOK (1), IDCANCEL (2), IDYES (6), IDNO (7).
#include <array>
#include <string>
#include <string_view>

#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"
#include "uikit/views/UI_VW.h"
#include "uikit/widgets/UICC.h"

class CMessageBoxDlg : public UI_VW {
  public:
    static constexpr int kStyleOkCancel = 0x1;
    static constexpr int kStyleYesNo = 0x4;
    // With Yes and No: Yes is the destructive answer. It is drawn apart (a warning red) from No,
    // which keeps the plain look of the box's other buttons.
    static constexpr int kStyleWarning = 0x30;
    static constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
    static constexpr int kBackgroundImage = 44;
    static constexpr int kButtonImage = 45;
    static constexpr int kButtonW = 210, kButtonH = 50;
    static constexpr int kMaxLines = 5;
    static constexpr size_t kLineBytes = 256;
    // Without the skin image the box keeps this size and draws a plain panel.
    static constexpr int kPlainW = 520, kPlainH = 300;
    static constexpr const char* kDefaultTitle = "미레보";

    CMessageBoxDlg();

    void SetTitle(std::string_view title);
    void SetStyle(int style) { m_style = style; }
    // Labels in place of the style's own: the first for OK or Yes, the second for Cancel or No
    // (an empty text keeps the style's).
    void SetButtonLabels(std::string_view first, std::string_view second);
    // Line i (0 … 4), cut to 255 bytes at a character boundary.
    void SetLine(int index, std::string_view text);
    // Splits at line feeds into the lines (the rest of a sixth line and beyond is dropped).
    void SetText(std::string_view text);
    const std::string& Title() const { return m_title; }
    const std::string& Line(int index) const { return m_lines[static_cast<size_t>(index)]; }

    // Sizes the box to the background, centres it on the screen buffer and makes the buttons.
    void InitDialog();
    // Runs it over the current view until a button ends it; the previous view is current again
    // afterwards. Returns the result (0 when the program quit meanwhile).
    int DoModal();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    UICC& Buttons() { return m_buttons; }
    // Draws the box in its own coordinates (0, 0 at its top-left corner).
    void Render(XDC& dc);

    void OnHide() override {}
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnKeyDown(int key) override;
    int OnKeyUp(int key) override;

  private:
    void AddButton(int id, std::string_view label, int x);
    void Invalidate();

    XDC m_dc;
    UICC m_buttons;
    XDIB m_dib;
    XBMP m_background;
    std::string m_title = kDefaultTitle;
    int m_style = 0;
    std::array<std::string, kMaxLines> m_lines;
    std::string m_firstLabel, m_secondLabel;
    bool m_mouseDown = false;
    int m_width = kPlainW, m_height = kPlainH;
    int m_left = 0, m_top = 0;
    bool m_plain = false;
    int m_keyDown = 0;
};

// The message boxes of the program over the skin, with the system's texts and captions.
// buttons 0: OK, 1: Yes and No. Returns 1 for OK or Yes, 0 for No (as the platform's box).
// Without a window or screen buffer the platform's own box stands in.
int UI_SystemMessageBox(std::string_view title, std::string_view text, int buttons);
// The screens' popup: style as CMessageBoxDlg, result IDOK … IDNO.
int UI_MessagePopup(std::string_view text, std::string_view title = CMessageBoxDlg::kDefaultTitle,
                    int style = 0);
// A two-way question whose buttons name the answers: IDYES for the first, IDNO for the second.
int UI_ChoicePopup(std::string_view text, std::string_view title, std::string_view first,
                   std::string_view second);
