#pragma once
// The finish screen: what came of the run (copied onto the medium, or downloaded to the PC only,
// fixed when the screen is created), the vehicle and the versions it now has, and the ways out:
// home, minimise, exit with the success report.
#include <string>

#include "media/MediaWatch.h"
#include "screens/finish/FinishTexts.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"

class UI_FINI : public DLG_BASE {
  public:
    static constexpr int kViewId = 115;
    static constexpr int kHomeId = 1003, kMinimiseId = 1001, kExitId = 1002;

    UI_FINI();

    screens::FinishKind Kind() const { return m_kind; }
    const std::string& ModelName() const { return m_modelName; }
    const std::string& SubmodelName() const { return m_submodelName; }
    UICC& TitleBar() { return m_titleBar; }

    int OnShow() override;
    void OnHide() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnKeyDown(int /*key*/) override { return 0; }
    int OnKeyUp(int /*key*/) override { return 0; }
    void OnTick() override;

  private:
    void DrawTexts(XDC& dc);
    void DrawDetails(XDC& dc);

    screens::FinishKind m_kind;
    std::string m_modelName;
    std::string m_submodelName;
    UICC m_titleBar;
    media::MediaWatch m_watch;
};
