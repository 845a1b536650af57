#pragma once
// The finish screen: what came of the run (copied onto the medium, downloaded to the PC only, or
// failed, fixed when the screen is created from the run's outcome), the vehicle and the versions,
// and the ways out: home, minimise, exit with the result report the outcome calls for, done (the
// same exit, without the question: the user has said so), after a failure a retry on the same
// vehicle and medium, and after a success the safe removal of the medium, on a worker.
#include <string>

#include "app/UpdateOutcome.h"

#include "media/MediaWatch.h"
#include "screens/finish/FinishTexts.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"

class UI_FINI : public DLG_BASE {
  public:
    static constexpr int kViewId = 115;
    static constexpr int kHomeId = 1003, kMinimiseId = 1001, kExitId = 1002, kRetryId = 1004;
    static constexpr int kSafeRemovalId = 1005, kDoneId = 1006;

    UI_FINI();

    // Closes the finish screen and redraws (the caller shows the next one); nothing when it is
    // gone already.
    static void Close();

    screens::FinishKind Kind() const { return m_kind; }
    const std::string& ModelName() const { return m_modelName; }
    const std::string& SubmodelName() const { return m_submodelName; }
    const app::UpdateOutcome& Outcome() const { return m_outcome; }
    UICC& TitleBar() { return m_titleBar; }
    UICC& Actions() { return m_actions; }
    const screens::SafeRemoval& Removal() const { return m_removal; }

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
    void DrawFailedFiles(XDC& dc, int top);
    void DrawDetails(XDC& dc);
    void DrawRemoval(XDC& dc, int top);
    void StartRemoval();
    void ShowRemovalState();

    app::UpdateOutcome m_outcome;
    screens::FinishKind m_kind;
    std::string m_modelName;
    std::string m_submodelName;
    UICC m_titleBar;
    UICC m_actions; // done; the retry after a failure, the safe removal after a success
    media::MediaWatch m_watch;
    screens::SafeRemoval m_removal;
};
