/*
 * Draws the parts that full screens have in common and handles their title bar clicks. Painting
 * takes its bands from the shared skin, while clicks are matched against the same TitleBarIds the
 * buttons were added with. Both ways of closing, the default one here and ExitWithReport, end in
 * app::ConfirmExitAndReport.
 */
#include "screens/ScreenFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Settings.h"
#include "app/Shell.h"
#include "screens/CommonSkin.h"
#include "service/SessionToken.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UiHost.h"
#include "workflow/CloseRequest.h"

namespace screens {

// The enum values index the skin's arrays directly, so their order must match the one
// LoadCommonSkin fills: Body::Update = 2 draws picture 7.
void DrawScreenFrame(XDC& dc, TitleBand title, Body body) {
    app::CommonSkin& skin = app::Skin();
    skin.topBand.Draw(dc, 0, 0);
    skin.titleBands[static_cast<size_t>(title)].Draw(dc, 0, 28);
    skin.bodies[static_cast<size_t>(body)].Draw(dc, 0, 162);
    skin.bottomBand.Draw(dc, 0, 543);
}

void DrawVersionText(XDC& dc) {
    char version[32];
    std::snprintf(version, sizeof version, "ver. %d", app::ProgramVersion());
    dc.SetFontHeight(15);
    dc.SetTextColor(theme::kWhite);
    // Centred on the top band's height, level with the window's title in it.
    dc.DrawText(version, -1, XRECT{195, 4, 335, 24}, XDT_VCENTER);
}

void AddTitleBarButtons(UICC& bar, const TitleBarIds& ids) {
    constexpr uint32_t kFlags = UI_VISIBLE | UI_ENABLED;
    const struct {
        int id, x, picture;
    } buttons[] = {{ids.home, 808, 19}, {ids.minimise, 834, 20}, {ids.close, 860, 14}};
    for (const auto& b : buttons) {
        if (b.id != 0)
            bar.AddAt(b.id, b.picture, kFlags, b.x, 0, 26, 36);
    }
}

bool HandleTitleBarClick(int widgetId, const TitleBarIds& ids, const std::function<void()>& close) {
    // An omitted button has identifier 0, so without this test a widgetId of 0 would match it and
    // could minimise or close.
    if (widgetId == 0) {
        return false;
    }
    if (widgetId == ids.minimise) {
        UI_Host().Minimise();
        return true;
    }
    if (widgetId != ids.close) {
        return false;
    }
    if (close)
        close();
    else // the last run is told as it ended, from whichever screen the user leaves by
        app::ConfirmExitAndReport(workflow::CloseRequestNow());
    return true;
}

void ExitWithReport(int code, const char* message, bool ask) {
    app::ConfirmExitAndReport({code, message, service::AccessToken(), ask});
}

void DrawVehiclePicture(XDC& dc, XBMP& picture) {
    constexpr int kX = 64, kY = 220, kW = 290, kH = 150;
    const int w = picture.Width(), h = picture.Height();
    if (w <= kW && h <= kH) {
        picture.Draw(dc, kX, kY);
        return;
    }
    // The smaller ratio keeps both sides inside the area: 580 × 200 gives min(0.5, 0.75) = 0.5 and
    // is drawn 290 × 100.
    const double scale = std::min(static_cast<double>(kW) / w, static_cast<double>(kH) / h);
    // The casts round down, and max keeps a thin picture visible: 2900 × 5 scales by 0.1 to a
    // height of 0, drawn as 1.
    const int dw = std::max(1, static_cast<int>(w * scale)), dh = std::max(1, static_cast<int>(h * scale));
    picture.DrawStretched(dc, XRECT{kX, kY, kX + dw, kY + dh}, XRECT{0, 0, w, h});
}

} // namespace screens
