/*
 * Passes the application's image calls on to the one pack set here, which is borrowed and never
 * deleted, and turns the 1-based number into the pack's entry index: number 1 reaches entry 0.
 */
#include "uikit/res/UiResourceHooks.h"

namespace {
UIRES* g_appPack = nullptr;
}

void UIRES_SetAppPack(UIRES* pack) {
    g_appPack = pack;
}

UIRES* UIRES_AppPack() {
    return g_appPack;
}

const UIRES_ENTRY* UIRES_AppDescribe(int number) {
    if (number <= 0 || g_appPack == nullptr) {
        return nullptr;
    }
    return g_appPack->Entry(number - 1);
}

const XIMG* UIRES_AppLoadImage(int number, UIRES_OWNER* owner, int flags) {
    if (number <= 0 || g_appPack == nullptr) {
        return nullptr;
    }
    return g_appPack->LoadImage(number - 1, owner, flags);
}

void UIRES_AppReleaseImage(int number, UIRES_OWNER* owner) {
    if (number <= 0 || g_appPack == nullptr) {
        return;
    }
    g_appPack->ReleaseImage(number - 1, owner);
}
