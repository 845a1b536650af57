/*
 * Turns a bar rectangle and three numbers from the derived list (total, visible and first row)
 * into arrow, track and thumb rectangles, computed anew on each call. Hit tests and drawing share
 * these rectangles, so they agree. StartRepeat registers a timer handler, and each tick tests the
 * last pointer position before it calls OnRepeatStep.
 */
#include "uikit/widgets/UI_SCROLL.h"

#include <algorithm>

#include "uikit/widgets/UiHost.h"

namespace {
constexpr int kMinThumb = 12;

bool Inside(const XRECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
} // namespace

UI_SCROLL::~UI_SCROLL() {
    // The registered handler captures this object, so it must be gone before the object is.
    StopRepeat();
}

XRECT UI_SCROLL::UpRect() const {
    // Half the bar's height is the limit, so the arrows cannot overlap: a bar 20 wide and 30 high
    // gets arrows 15 high and no track.
    int side = std::min(m_bar.Width(), m_bar.Height() / 2);
    return XRECT{m_bar.left, m_bar.top, m_bar.right, m_bar.top + side};
}

XRECT UI_SCROLL::DownRect() const {
    int side = std::min(m_bar.Width(), m_bar.Height() / 2);
    return XRECT{m_bar.left, m_bar.bottom - side, m_bar.right, m_bar.bottom};
}

XRECT UI_SCROLL::TrackRect() const {
    return XRECT{m_bar.left, UpRect().bottom, m_bar.right, DownRect().top};
}

int UI_SCROLL::MaxTop() const {
    return std::max(0, ScrollTotal() - ScrollVisible());
}

XRECT UI_SCROLL::ThumbRect() const {
    XRECT track = TrackRect();
    int trackH = track.Height();
    int total = ScrollTotal();
    if (trackH <= 0 || total <= 0) {
        return XRECT{track.left, track.top, track.right, track.top};
    }
    // With a track of 200, 100 rows, 10 visible and top 45, the thumb is 20 high and starts 180 ×
    // 45 / 90 = 90 below the track's top. The 64-bit product avoids overflow on long lists.
    int thumbH = static_cast<int>(static_cast<int64_t>(trackH) * std::min(ScrollVisible(), total) / total);
    // A long list still gets a thumb of 12 pixels, or the full track if that is shorter.
    thumbH = std::clamp(thumbH, std::min(kMinThumb, trackH), trackH);
    int maxTop = MaxTop();
    int y = track.top;
    if (maxTop > 0) {
        y += static_cast<int>(static_cast<int64_t>(trackH - thumbH) * std::min(ScrollTop(), maxTop) / maxTop);
    }
    return XRECT{track.left, y, track.right, y + thumbH};
}

int UI_SCROLL::HitPart(int x, int y) const {
    if (!HasBar() || !NeedsScroll() || !Inside(m_bar, x, y)) {
        return kNone;
    }
    if (Inside(UpRect(), x, y)) {
        return kUpArrow;
    }
    if (Inside(DownRect(), x, y)) {
        return kDownArrow;
    }
    XRECT thumb = ThumbRect();
    if (Inside(thumb, x, y)) {
        return kThumb;
    }
    if (y < thumb.top) {
        return kPageUp;
    }
    if (y >= thumb.bottom) {
        return kPageDown;
    }
    return kTrack;
}

int UI_SCROLL::RowAtTrackY(int y) const {
    XRECT track = TrackRect();
    int total = ScrollTotal();
    if (track.Height() <= 0 || total <= 0) {
        return 0;
    }
    int64_t row = static_cast<int64_t>(y - track.top) * total / track.Height();
    // A drag may leave the track: above it gives row 0, below it the last row.
    return static_cast<int>(std::clamp<int64_t>(row, 0, total - 1));
}

void UI_SCROLL::StartRepeat(int part) {
    m_heldPart = part;
    m_repeating = true;
    UI_RegisterTimer(kListRepeatTimerId, this, [this] { OnRepeatTimer(); });
    UI_Host().SetTimer(kListRepeatTimerId, kListRepeatFirstMs);
}

void UI_SCROLL::StopRepeat() {
    if (!m_repeating) {
        return;
    }
    m_repeating = false;
    UI_Host().KillTimer(kListRepeatTimerId);
    // Passing the owner keeps this from removing a handler that another list has since registered
    // under the same id.
    UI_UnregisterTimer(kListRepeatTimerId, this);
}

void UI_SCROLL::OnRepeatTimer() {
    if (!m_repeating) {
        return;
    }
    // Replaces the first 300 ms wait by 100 ms. Done before the step, so a step that calls
    // StopRepeat leaves the timer stopped.
    UI_Host().KillTimer(kListRepeatTimerId);
    UI_Host().SetTimer(kListRepeatTimerId, kListRepeatNextMs);
    // Only while the pointer is still over the part it pressed.
    if (HitPart(m_lastX, m_lastY) == m_heldPart) {
        OnRepeatStep(m_heldPart);
    }
}
