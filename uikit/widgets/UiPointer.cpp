/*
 * Remembers which container holds the pointer, without owning it; a release by another container
 * changes nothing.
 */
#include "uikit/widgets/UiPointer.h"

namespace {
UICC* g_holder = nullptr;
}

UICC* UI_PointerHolder() {
    return g_holder;
}

void UI_SetPointerHolder(UICC* holder) {
    g_holder = holder;
}

void UI_ReleasePointerHolder(const UICC* holder) {
    if (g_holder == holder) {
        g_holder = nullptr;
    }
}
