#include "screens/ScreenFrame.h"

#include <cstdio>

#include "app/AppState.h"
#include "app/CommonSkin.h"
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
    dc.DrawText(version, -1, XRECT{195, 8, 335, 28}, XDT_VCENTER);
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

} // namespace screens
