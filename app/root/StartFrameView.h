#pragma once
// The first screen until the program's own screens take over: the skinned frame (top band, title
// band, body, bottom band) with the version, the title buttons (minimise, close) and the bottom
// close button.
#include "uikit/views/DLG_BASE.h"

namespace app {

class StartFrameView : public DLG_BASE {
public:
    static constexpr int kCloseBottomId = 16;

    explicit StartFrameView(int id);
    int OnShow() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
};

}  // namespace app
