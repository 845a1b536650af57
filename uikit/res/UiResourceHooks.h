#pragma once
// The application's resource callbacks: images named by a 1-based number in the application's
// one pack. The shell sets its pack here at start-up and hands these functions to the drawing
// layer's image hooks (XBMP_SetLoader), wrapping them where the signatures differ. Every function
// does nothing (returns null) for number 0, for numbers beyond the pack and when no pack is set.
// UI thread only.
#include "uikit/res/UIRES.h"

void UIRES_SetAppPack(UIRES* pack); // null forgets it (before the pack is destroyed)
UIRES* UIRES_AppPack();

// The description record of image number (directory entry number − 1).
const UIRES_ENTRY* UIRES_AppDescribe(int number);
// UIRES::LoadImage(number − 1, owner, flags) on the application's pack: the record to copy.
const XIMG* UIRES_AppLoadImage(int number, UIRES_OWNER* owner, int flags);
// UIRES::ReleaseImage(number − 1, owner).
void UIRES_AppReleaseImage(int number, UIRES_OWNER* owner);
