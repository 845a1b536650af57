#pragma once
// Flags, event codes and fixed identifiers shared by every widget, container and view.
#include <cstdint>

#include "uikit/draw/XTypes.h"

// Widget flags.
constexpr uint32_t UI_VISIBLE = 0x1;
constexpr uint32_t UI_ENABLED = 0x2;
constexpr uint32_t UI_DIRTY = 0x8;
constexpr uint32_t UI_CHECKED = 0x10;
constexpr uint32_t UI_PRESSED = 0x20;
constexpr uint32_t UI_TEXT_CUSTOM = 0x80;
constexpr uint32_t UI_TOGGLE = 0x200;
constexpr uint32_t UI_TEXT_BOX = 0x400;
constexpr uint32_t UI_SILENT = 0x800;
constexpr uint32_t UI_FIT_TEXT = 0x1000;

// Events sent to the owner view: OnEvent (widget id, event, param).
constexpr int UI_EVT_ITEM_PRESSED = 2; // param: the UILIST
constexpr int UI_EVT_CLICK = 6;
constexpr int UI_EVT_PRESS = 7;
constexpr int UI_EVT_LIST_END = 21;  // param: the UILIST
constexpr int UI_EVT_LIST_STEP = 22; // param: the UILIST

// List parts.
constexpr int kListItemIdBase = 10000; // row r has the identifier 10000 + r
constexpr int kListUpArrowId = 10030;
constexpr int kListDownArrowId = 10031;
constexpr int kListScrollPosId = 10032;
constexpr uint32_t kListRepeatTimerId = 12010;
constexpr int kListRepeatFirstMs = 300;
constexpr int kListRepeatNextMs = 100;

// Widget rectangles are XRECTs whose right and bottom edges belong to the widget (hit tests).
inline bool UI_RectContains(const XRECT& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
inline XRECT UI_MakeRect(int x, int y, int w, int h) {
    return XRECT{x, y, x + w, y + h};
}
