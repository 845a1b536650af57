#pragma once
// The one toolkit-wide slot naming the container that holds the pointer between a press and its
// release. Buttons read it to tell "pressed while captured" (state 2) from "kept pressed" (1).
class UICC;

UICC* UI_PointerHolder();
void UI_SetPointerHolder(UICC* holder);
// Clears the slot only when holder still holds it (a container going away).
void UI_ReleasePointerHolder(const UICC* holder);
