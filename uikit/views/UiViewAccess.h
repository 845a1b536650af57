#pragma once
// Private access of the registry and the input routing to the view record. Only UiViews.cpp and
// UiViewInput.cpp use it.
#include "uikit/views/UI_VW.h"

struct UI_VW::ModalRun {
    bool running = true;
    int result = 0;
};

struct UiViewAccess {
    static int& Slot(UI_VW& v) { return v.m_slot; }
    static uint32_t& Flags(UI_VW& v) { return v.m_viewFlags; }
    static int& Result(UI_VW& v) { return v.m_modalResult; }
    static bool& Running(UI_VW& v) { return v.m_modalRunning; }
    static UI_VW::ModalRun*& Run(UI_VW& v) { return v.m_modalRun; }
};

// The input routing forgets a view going away (pressed view, key view).
void UI_ForgetInputView(UI_VW* view);
