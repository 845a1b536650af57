// The system-message-box stand-in and the screens' popup.
#include "platform/Ui.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageBoxDlg.h"

int UI_MessagePopup(std::string_view text, std::string_view title, int style) {
    CMessageBoxDlg box;
    box.SetTitle(title);
    box.SetStyle(style);
    box.SetText(text);
    return box.DoModal();
}

int UI_ChoicePopup(std::string_view text, std::string_view title, std::string_view first,
                   std::string_view second) {
    CMessageBoxDlg box;
    box.SetTitle(title);
    box.SetStyle(CMessageBoxDlg::kStyleYesNo);
    box.SetButtonLabels(first, second);
    box.SetText(text);
    return box.DoModal();
}

// Takes the title before the text, the reverse of UI_MessagePopup.
int UI_SystemMessageBox(std::string_view title, std::string_view text, int buttons) {
    // Without a screen context or a window the toolkit's own box has nowhere to appear, so the
    // platform's box takes over and its result is returned unchanged.
    if (Screen_GetDC() == nullptr || !platform::UiHasWindow()) {
        return platform::UiSystemMessageBox(title, text, buttons);
    }
    // Only the value 1 asks for yes/no; other values give style 0.
    int style = buttons == 1 ? CMessageBoxDlg::kStyleYesNo : 0;
    int result = UI_MessagePopup(text, title, style);
    // OK and Yes both become 1, and any other result becomes 0.
    return result == CMessageBoxDlg::IDOK || result == CMessageBoxDlg::IDYES ? 1 : 0;
}
