/*
 * Builds, draws and runs a modal message box. DoModal calls InitDialog, which takes the size from
 * the background image, centres the box and makes its buttons from the style, so style and button
 * labels must be set before it; title and lines are read at each Render. Drawing and buttons count
 * from the box's top-left corner, which is why the mouse handlers subtract m_left and m_top. A
 * click comes back through OnEvent, which ends the modal loop with the button's identifier as the
 * result.
 */
#include "uikit/views/CMessageBoxDlg.h"

#include <algorithm>
#include <vector>

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiDibCompose.h"
#include "uikit/views/UiViews.h"

namespace {

constexpr int kButtonsFromBottom = 80;
constexpr int kTitleFont = 22, kLineFont = 20, kLabelFont = 20;
constexpr int kFirstLineY = 88, kLineBand = 28, kLineMargin = 24;
constexpr uint32_t kTitleColour = 0xFFFFFFFF;
constexpr uint32_t kLineOnDark = 0xFFFFFFFF;
constexpr uint32_t kLineOnLight = 0xFF26303C;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
constexpr uint32_t kLabelPressedColour = 0xFF35FFC4;
constexpr uint32_t kLabelDisabledColour = 0xFF9A9A9A;
constexpr unsigned kLabelAlign = 0x25; // centred both ways
// The plain panel drawn when the skin's background is missing.
constexpr uint32_t kPlainPanel = 0xFF23303F, kPlainTitle = 0xFF2F4A66, kPlainButton = 0xFF3C5F80;
constexpr int kKeyEnter = 13, kKeyEscape = 27;
constexpr uint32_t kWarningFace = 0xFFD23C2C, kWarningPressed = 0xFFA82A1E;

// At most max bytes of UTF-8 text, never ending inside a character.
std::string CutUtf8(std::string_view text, size_t max) {
    if (text.size() <= max) {
        return std::string(text);
    }
    size_t end = max;
    // Bytes of the form 10xxxxxx continue a character, so the cut steps back to a lead byte and
    // drops that character: two three-byte characters cut at 4 go back to 3 and keep the first.
    // text[end] exists because the text is longer than max.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

// The destructive answer of a warning: a red face of its own, darker while pressed, so that it
// never passes for the box's plain (safe) button.
void DrawWarningButton(UIBTN& button, XDC& dc) {
    const XRECT r = button.Rect();
    // Inset within the button's cell: a 210 × 50 button gets a face of 198 × 38.
    const XRECT face{r.left + 6, r.top + 5, r.right - 6, r.bottom - 7};
    const bool pressed = button.StateIndex() == 2;
    dc.FillRoundRect(face, 9, pressed ? kWarningPressed : kWarningFace);
    dc.SetFontHeight(kLabelFont);
    dc.SetTextColor(0xFFFFFFFF);
    dc.DrawText(button.Label(), -1, face, XDT_HCENTER | XDT_VCENTER, 0);
}

// The lines stand on the skin's body, light or dark: pick the colour that reads on it.
uint32_t LineColourFor(const XDC& dc, int x, int y) {
    // A point outside the picture must not be read from the row, so the light text is taken
    // instead.
    if (!dc.IsBound() || x < 0 || y < 0 || x >= dc.Width() || y >= dc.Height()) {
        return kLineOnDark;
    }
    const uint8_t* p = dc.Row(y) + static_cast<size_t>(x) * 3;
    // The pixel is stored blue, green, red. The weights add up to 1000, so luma stays within 0 to
    // 255: pure green gives 149 and gets the dark text, pure red gives 76 and the light one.
    int luma = (p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000;
    return luma > 140 ? kLineOnLight : kLineOnDark;
}

// The line as the box can show it: broken between words into pieces that fit the width (a
// single word wider than the box stays whole). A long message is then read whole instead of
// being cut at both ends.
std::vector<std::string> FitLine(XDC& dc, const std::string& line, int width) {
    std::vector<std::string> pieces;
    std::string current;
    size_t start = 0;
    while (start <= line.size()) {
        size_t space = line.find(' ', start);
        const std::string word =
            line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // Spaces at the start of a line vanish, since current is still empty there; a double space
        // further on yields an empty word and so survives.
        const std::string joined = current.empty() ? word : current + " " + word;
        // The piece is closed only when the next word would overflow it. The test for an empty
        // current keeps an overwide first word from pushing an empty piece.
        if (!current.empty() && dc.MeasureText(joined).cx > width) {
            pieces.push_back(current);
            current = word;
        } else {
            current = joined;
        }
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    // The last piece is still open here, so the result holds at least one piece, even for an empty
    // line.
    pieces.push_back(current);
    return pieces;
}

} // namespace

// As an overlay the box has its parent painted first, so the view behind it stays visible around
// it.
CMessageBoxDlg::CMessageBoxDlg() : UI_VW(kMessageViewId) {
    SetOverlay(true);
}

void CMessageBoxDlg::SetTitle(std::string_view title) {
    m_title = CutUtf8(title, kLineBytes - 1);
}

void CMessageBoxDlg::SetLine(int index, std::string_view text) {
    if (index >= 0 && index < kMaxLines) {
        m_lines[static_cast<size_t>(index)] = CutUtf8(text, kLineBytes - 1);
    }
}

void CMessageBoxDlg::SetText(std::string_view text) {
    // Old lines go first, or a shorter text would leave the tail of the previous one standing.
    for (auto& line : m_lines) {
        line.clear();
    }
    int index = 0;
    size_t start = 0;
    // start may equal the text's size: a text ending in a line feed then sets one more, empty
    // line. Empty lines matter, as Render keeps their height free.
    while (index < kMaxLines && start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        // Takes text with CR LF line ends too: the CR left before the line feed would otherwise
        // become part of the line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        SetLine(index++, line);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
}

void CMessageBoxDlg::SetButtonLabels(std::string_view first, std::string_view second) {
    m_firstLabel = CutUtf8(first, kLineBytes - 1);
    m_secondLabel = CutUtf8(second, kLineBytes - 1);
}

void CMessageBoxDlg::AddButton(int id, std::string_view label, int x) {
    // OK and Yes share the first custom label, Cancel and No the second; an empty one leaves the
    // label the caller passed.
    const bool first = id == IDOK || id == IDYES;
    const std::string& own = first ? m_firstLabel : m_secondLabel;
    if (!own.empty()) {
        label = own;
    }
    int index = m_buttons.AddAt(id, kButtonImage, UI_VISIBLE | UI_ENABLED, x, m_height - kButtonsFromBottom,
                                kButtonW, kButtonH);
    m_buttons.SetImage(index, m_plain ? 0 : kButtonImage, kButtonW, kButtonH);
    m_buttons.SetLabel(index, label);
    m_buttons.SetAlign(index, kLabelAlign, 0);
    m_buttons.SetFontHeight(index, kLabelFont);
    m_buttons.SetTextColour(index, -1, kLabelColour);
    m_buttons.SetTextColour(index, 2, kLabelPressedColour);
    m_buttons.SetTextColour(index, 3, kLabelDisabledColour);
    if (m_plain) {
        m_buttons.SetBackColour(index, -1, kPlainButton);
    }
}

void CMessageBoxDlg::InitDialog() {
    m_background.Unload();
    m_background.SetPackImage(kBackgroundImage);
    // A failed load is no error: the box goes on with its fixed plain size, and both AddButton and
    // Render follow m_plain.
    m_plain = m_background.Load() == 0;
    m_width = m_plain ? kPlainW : m_background.Width();
    m_height = m_plain ? kPlainH : m_background.Height();
    // Without a screen buffer a 900 × 600 area is assumed, so the box still gets a position.
    int screenW = Screen_GetDC() != nullptr ? Screen_Width() : 900;
    int screenH = Screen_GetDC() != nullptr ? Screen_Height() : 600;
    m_left = (screenW - m_width) / 2;
    m_top = (screenH - m_height) / 2;
    SetRect(XRECT{m_left, m_top, m_left + m_width, m_top + m_height});
    m_dib.Create(m_width, m_height);

    // InitDialog runs at every DoModal, so the buttons of the last run must go before new ones are
    // added.
    m_buttons.RemoveAll();
    m_buttons.Attach(this, 0, false);
    const int w = m_width;
    const int c = w - (w - kButtonW) / 2;          // right edge of one centred button
    // For a box 520 wide, c is 365 and a single button spans 155 to 365. d is 485: the right
    // button spans 275 to 485, the left one starts at d − 450 = 35 and ends at 245. The 450 is two
    // button widths plus the gap of 30, so it must change with them.
    const int d = w - (w - 2 * kButtonW - 30) / 2; // right edge of a centred pair
    if ((m_style & kStyleOkCancel) != 0) {
        // Laid out as the Yes/No pair: the single-button centre would push OK out of the box.
        AddButton(IDCANCEL, "취  소", d - kButtonW);
        AddButton(IDOK, "확  인", d - 450);
    } else if ((m_style & kStyleYesNo) != 0) {
        AddButton(IDNO, "아니오", d - kButtonW);
        AddButton(IDYES, "예", d - 450);
        // Both bits of 0x30 must be set; one alone does not make a warning.
        if ((m_style & kStyleWarning) == kStyleWarning) {
            m_buttons.ItemById(IDYES)->SetDrawCallback(DrawWarningButton);
        }
    } else {
        AddButton(IDOK, "확  인", c - kButtonW);
    }
}

void CMessageBoxDlg::Render(XDC& dc) {
    if (m_plain) {
        dc.FillRoundRect(XRECT{0, 0, m_width, m_height}, 12, kPlainPanel);
        dc.FillRoundRect(XRECT{0, 0, m_width, 54}, 12, kPlainTitle);
        // Squares off the lower corners of the title band, so that only its top corners stay
        // round.
        dc.FillRect(XRECT{0, 30, m_width, 54}, kPlainTitle);
    } else {
        m_background.Draw(dc, 0, 0);
    }
    m_buttons.DrawAll(dc);
    dc.SetFontHeight(kTitleFont);
    dc.SetTextColor(kTitleColour);
    dc.DrawText(m_title, -1, XRECT{30, 6, m_width - 10, 48}, XDT_HCENTER | XDT_VCENTER, 0);
    dc.SetFontHeight(kLineFont);
    // Samples one pixel in the middle of the first line's band, for all lines. It must come after
    // the background is drawn and before any line, or it would read stale pixels or text.
    dc.SetTextColor(LineColourFor(dc, m_width / 2, kFirstLineY + kLineBand / 2));
    // Lines keep their bands; a line that needs two takes the band below as well, as far as the
    // buttons leave room.
    const int lastTop = m_height - kButtonsFromBottom - kLineBand;
    int top = kFirstLineY;
    for (const std::string& line : m_lines) {
        if (line.empty()) {
            top += kLineBand;
            continue;
        }
        for (const std::string& piece : FitLine(dc, line, m_width - 2 * kLineMargin)) {
            if (top > lastTop) {
                // Leaves Render altogether, so anything to be drawn regardless of the text's
                // length belongs before this loop.
                return;
            }
            dc.DrawText(piece, -1, XRECT{kLineMargin, top, m_width - kLineMargin, top + kLineBand},
                        XDT_HCENTER | XDT_VCENTER, 0);
            top += kLineBand;
        }
    }
}

void CMessageBoxDlg::OnPaint(XDC& dc) {
    UI_PaintThroughDib(m_dib, m_dc, dc, m_left, m_top, [this](XDC& own) { Render(own); });
}

void CMessageBoxDlg::Invalidate() {
    XRECT r = Rect();
    Screen_Invalidate(&r);
}

int CMessageBoxDlg::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    if (widgetId == IDOK || widgetId == IDCANCEL || widgetId == IDYES || widgetId == IDNO) {
        UI_EndModal(this, widgetId);
        return 1;
    }
    return 0;
}

int CMessageBoxDlg::OnMouseDown(int x, int y, int /*buttons*/) {
    m_mouseDown = true;
    // A press beside the buttons clears any pressed look. The handler returns 1 even for a point
    // outside the box, so the press counts as handled.
    if (m_buttons.MouseDown(x - m_left, y - m_top) == 0) {
        m_buttons.SetFlagsAll(UI_PRESSED, false);
    }
    Invalidate();
    return 1;
}

int CMessageBoxDlg::OnMouseUp(int x, int y, int /*buttons*/) {
    m_mouseDown = false;
    if (m_buttons.MouseUp(x - m_left, y - m_top) == 0) {
        m_buttons.SetFlagsAll(UI_PRESSED, false);
    }
    Invalidate();
    return 1;
}

// Enter answers OK, Escape Cancel, where the box has those buttons.
int CMessageBoxDlg::OnKeyDown(int key) {
    m_keyDown = key;
    return 1;
}

int CMessageBoxDlg::OnKeyUp(int key) {
    // A release counts only if its press came to this box as well: when an Enter pressed in
    // another view is let go here, m_keyDown is still 0 and nothing is answered.
    bool matched = key == m_keyDown;
    m_keyDown = 0;
    if (!matched) {
        return 0;
    }
    // The lookup ties the keys to the style: a Yes and No box has neither button, so both keys do
    // nothing there, and Escape does nothing in a box with OK alone.
    if (key == kKeyEnter && m_buttons.FindById(IDOK) >= 0) {
        return m_buttons.ClickById(IDOK);
    }
    if (key == kKeyEscape && m_buttons.FindById(IDCANCEL) >= 0) {
        return m_buttons.ClickById(IDCANCEL);
    }
    return 0;
}

int CMessageBoxDlg::DoModal() {
    InitDialog();
    // The current view must be fetched before UI_Show, because showing the box changes it; the
    // same view is then handed to the loop and to the hiding.
    UI_VW* previous = UI_GetCurrent();
    UI_Show(this, previous);
    int result = UI_DoModal(this, previous);
    UI_HideModalPopup(this, previous);
    return result;
}
