#include "uikit/views/UI_VW.h"

#include "uikit/views/UiViewAccess.h"

UI_VW::UI_VW(int id) : m_id(id) {}

UI_VW::~UI_VW() {
    // A loop still waiting for this view ends with what was stored.
    if (m_modalRun != nullptr) {
        m_modalRun->running = false;
        m_modalRun = nullptr;
    }
    UI_ForgetView(this);
}
