/*
 * Supplies the start screen's default services as one shared set that callers can replace hook by
 * hook.
 */
#include "screens/main/MainScreenHooks.h"

#include "app/Shell.h"
#include "uikit/views/CMessageBoxDlg.h"

namespace screens {
namespace {

MainScreenHooks DefaultHooks() {
    MainScreenHooks hooks;
    hooks.askRetry = [](std::string_view title, std::string_view text) {
        // The popup takes the text before the title, the reverse of this hook's parameters; an
        // answer other than IDYES gives false.
        return UI_ChoicePopup(text, title, "다시 시도", "종  료") == CMessageBoxDlg::IDYES;
    };
    hooks.popupMessage = [](std::string_view text, std::string_view title, int style) {
        return UI_MessagePopup(text, title, style);
    };
    hooks.endProgram = [] { app::ConfirmExit(false); };
    return hooks;
}

} // namespace

MainScreenHooks& MainHooks() {
    static MainScreenHooks hooks = DefaultHooks();
    return hooks;
}

void ResetMainHooks() {
    MainHooks() = DefaultHooks();
}

} // namespace screens
