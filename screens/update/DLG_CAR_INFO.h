#pragma once
// The update screen: the chosen vehicle and the latest versions, the download folder, the format
// check box, the main button and the two progress bars, driven by the update controller it owns.
// Its timer tick follows the removable drives, rebuilds the check box when their number changes,
// hands the workers' end-of-step states to the controller and repaints. Leaving the screen stops
// the download and every worker. The display is kept awake while the screen exists.
// User-interface thread only (the controller's hooks bring worker calls over themselves).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "media/MediaWatch.h"
#include "screens/KeepAwake.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/DLG_BASE.h"
#include "workflow/controller/UpdateController.h"

namespace screens {

class DLG_CAR_INFO : public DLG_BASE {
  public:
    static constexpr int kViewId = 113;
    static constexpr int kMainId = 1000;
    static constexpr int kFormatOffId = 1002, kFormatOnId = 1003;
    static constexpr int kMinimiseId = 1005, kCloseId = 1006, kFolderId = 1007;
    static constexpr int kBackId = 1008, kHomeId = 1009, kBackBottomId = 1010;

    // services: the layers below (tests put fakes in); the real ones by default.
    explicit DLG_CAR_INFO(std::optional<workflow::UpdateServices> services = std::nullopt);
    ~DLG_CAR_INFO() override;

    int OnShow() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    void OnTick() override;
    int OnKeyDown(int /*key*/) override { return 0; }
    int OnKeyUp(int /*key*/) override { return 0; }

    workflow::UpdateController& Controller() { return m_controller; }
    uint64_t Generation() const { return m_generation; }
    // The parts a test looks at.
    bool FormatBoxDimmed() const { return m_dimCheckText; }
    const std::string& ModelName() const { return m_modelName; }
    const std::string& SubmodelName() const { return m_submodelName; }
    const std::string& MainButtonText() const { return m_mainText; }
    bool HasLeft() const { return m_left; }

    // Runs fn on this screen on the UI thread: at once when called there, else posted (and
    // dropped when the screen is gone by then).
    void RunOnUi(std::function<void(DLG_CAR_INFO&)> fn);

  private:
    workflow::UpdateUiHooks MakeHooks();
    void BuildControls();
    void RebuildFormatBox();
    void ToggleFormat();
    void LockSetup(bool enabled);
    void SetMainFace(int picture, bool enabled);
    void SetMainText(const std::string& text);
    void SetVisible(int id, bool on, int nth = 0);
    void SetEnabled(int id, bool on, int nth = 0);
    void OnMainButton();
    // The close buttons: the program ends, reported as the run stands.
    void CloseProgram();
    void Leave();
    void Invalidate();

    // Drawing (DLG_CAR_INFO_Draw.cpp).
    void DrawVehicle(XDC& dc);
    void DrawTexts(XDC& dc);
    void DrawProgress(XDC& dc, const workflow::ProgressView& v);
    void DrawBusy(XDC& dc, const workflow::ProgressView& v);
    void DrawFolder(XDC& dc);

    std::thread::id m_uiThread = std::this_thread::get_id();
    uint64_t m_generation = 0;
    std::optional<screens::KeepAwake> m_keepAwake;
    workflow::UpdateController m_controller;
    media::MediaWatch m_watch;
    bool m_rebuildFormatBox = true;
    bool m_dimCheckText = false;
    bool m_left = false;
    bool m_prepareBegun = false;
    std::string m_mainText;
    // Vehicle texts and pictures.
    std::string m_folder; // D\F
    std::string m_modelCode, m_modelName, m_submodelName;
    XBMP m_submodelPicture;
    bool m_hasSubmodelPicture = false;
    XBMP m_busy;
    int m_busyFrame = 0;
    int m_statusLeft = 845, m_statusRight = 845; // the status text's extent at the last paint
};

// The screen while it exists, else null.
DLG_CAR_INFO* CurrentUpdateScreen();

} // namespace screens
