#include "screens/ScreenFrame.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/AppState.h"
#include "app/Shell.h"
#include "screens/CommonSkin.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UICC.h"

namespace screens {

void DrawScreenFrame(XDC& dc, TitleBand title, Body body) {
    app::CommonSkin& skin = app::Skin();
    skin.topBand.Draw(dc, 0, 0);
    skin.titleBands[static_cast<size_t>(title)].Draw(dc, 0, 28);
    skin.bodies[static_cast<size_t>(body)].Draw(dc, 0, 162);
    skin.bottomBand.Draw(dc, 0, 543);
}

void DrawVersionText(XDC& dc) {
    char version[32];
    std::snprintf(version, sizeof version, "ver. %d", app::App().programVersion);
    dc.SetFontHeight(15);
    dc.SetTextColor(0xFFFFFFFF);
    // Centred on the top band's height, level with the window's title in it.
    dc.DrawText(version, -1, XRECT{195, 4, 335, 24}, XDT_VCENTER);
}

void AddTitleBarButtons(UICC& bar, int homeId, int minimiseId, int closeId) {
    constexpr uint32_t kFlags = UI_VISIBLE | UI_ENABLED;
    const struct {
        int id, x, picture;
    } buttons[] = {{homeId, 808, 19}, {minimiseId, 834, 20}, {closeId, 860, 14}};
    for (const auto& b : buttons) {
        if (b.id != 0)
            bar.AddAt(b.id, b.picture, kFlags, b.x, 0, 26, 36);
    }
}

void ExitWithReport(int code, const char* message, bool ask) {
    std::string token;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex); // the session token
        token = s.accessToken;
    }
    app::ConfirmExitAndReport({code, message, token, ask});
}

void DrawVehiclePicture(XDC& dc, XBMP& picture) {
    constexpr int kX = 64, kY = 220, kW = 290, kH = 150;
    const int w = picture.Width(), h = picture.Height();
    if (w <= kW && h <= kH) {
        picture.Draw(dc, kX, kY);
        return;
    }
    const double scale = std::min(static_cast<double>(kW) / w, static_cast<double>(kH) / h);
    const int dw = std::max(1, static_cast<int>(w * scale)), dh = std::max(1, static_cast<int>(h * scale));
    picture.DrawStretched(dc, XRECT{kX, kY, kX + dw, kY + dh}, XRECT{0, 0, w, h});
}

} // namespace screens
