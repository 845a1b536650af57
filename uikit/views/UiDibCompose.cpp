#include "uikit/views/UiDibCompose.h"

#include <algorithm>
#include <cstring>

#include "uikit/draw/XDC.h"

void UI_ComposeDib(const XDIB& dib, XDC& target, int x, int y) {
    if (!target.IsBound() || dib.Width() <= 0) {
        return;
    }
    int x0 = std::max(0, x);
    int x1 = std::min(target.Width(), x + dib.Width());
    int y0 = std::max(0, y);
    int y1 = std::min(target.Height(), y + dib.Height());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    for (int ty = y0; ty < y1; ++ty) {
        const uint8_t* src = dib.Row(ty - y) + static_cast<size_t>(x0 - x) * 3;
        std::memcpy(target.Row(ty) + static_cast<size_t>(x0) * 3, src, bytes);
    }
}
