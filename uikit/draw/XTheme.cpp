/*
 * Paints a progress bar in three layers: the frame over the whole rectangle, the track one pixel
 * inside it, then the gradient fill from the track's left edge.
 */
#include "uikit/draw/XTheme.h"

#include "uikit/draw/XDC.h"

#include <algorithm>

void DrawThemeProgressBar(XDC& dc, const XRECT& rect, int percent) {
    if (rect.IsEmpty()) {
        return;
    }
    percent = std::clamp(percent, 0, 100);
    const double radius = rect.Height() / 2.0;
    dc.FillRoundRect(rect, radius, theme::kBarFrame);
    const XRECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    dc.FillRoundRect(inner, radius - 1, theme::kBarTrack);
    if (percent == 0 || inner.IsEmpty()) {
        return;
    }
    int fill = inner.Width() * percent / 100;
    // A track 100 pixels wide at 3 % gives 3, raised to 6; std::min keeps the bounds ordered when
    // the track is narrower than that.
    fill = std::clamp(fill, std::min(theme::kBarMinFill, inner.Width()), inner.Width());
    dc.GradientFill({inner.left, 0}, {inner.right, 0},
                    {inner.left, inner.top, inner.left + fill, inner.bottom}, theme::kBarFillStart,
                    theme::kBarFillEnd, 0, 0, radius - 1);
}
