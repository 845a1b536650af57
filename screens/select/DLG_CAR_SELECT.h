#pragma once
// The vehicle selection screen: the catalogue's models and the selected model's submodels side by
// side, the submodel's picture, hints about the medium's vehicle record, and the buttons that
// confirm the choice (on to the update screen), go back home or end the program. Its timer tick
// watches the medium: a medium that arrives is read and the lists are filled again with the
// vehicle its record names. The display is kept awake while the screen exists.
// User-interface thread only.
#include <optional>

#include "media/MediaWatch.h"
#include "screens/KeepAwake.h"
#include "screens/select/CarSelectLists.h"
#include "uikit/draw/XBMP.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UILIST.h"

namespace screens {

class DLG_CAR_SELECT : public DLG_BASE {
  public:
    static constexpr int kViewId = 114;
    static constexpr int kNextId = 1000;
    static constexpr int kMinimiseId = 1001;
    static constexpr int kCloseId = 1002;
    static constexpr int kModelListId = 1003;
    static constexpr int kSubmodelListId = 1004;
    static constexpr int kBackId = 1005;
    static constexpr int kHomeId = 1006;

    // cameFromMain: the main screen left for this one by itself because the medium's record names
    // no catalogue vehicle; the model list is then compared with the medium's model code.
    // Otherwise the rows of the current selection are selected again.
    explicit DLG_CAR_SELECT(bool cameFromMain);
    ~DLG_CAR_SELECT() override;

    int OnShow() override;
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    void OnTick() override;
    int OnMouseWheel(int delta, int x, int y, int buttons) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnMouseMove(int x, int y, int buttons) override;

    // The parts a test looks at.
    const CarSelectLists& Lists() const { return m_lists; }
    UILIST& ModelList() { return m_modelList; }
    UILIST& SubmodelList() { return m_submodelList; }
    bool CameFromMain() const { return m_cameFromMain; }
    bool UserActed() const { return m_userActed; }

  private:
    void BuildControls();
    // Fills the lists from the catalogue, compared with what the marks say.
    void Refill();
    void ShowModelRows();
    void ShowSubmodelRows();
    void OnModelChosen(int row);
    void OnButton(int id);
    void Confirm();
    void Leave();
    void Invalidate();

    // Drawing (DLG_CAR_SELECT_Draw.cpp).
    void DrawPicture(XDC& dc);
    void DrawHints(XDC& dc);

    std::optional<screens::KeepAwake> m_keepAwake;
    UILIST m_modelList;
    UILIST m_submodelList;
    CarSelectLists m_lists;
    media::MediaWatch m_watch;
    XBMP m_submodelPicture;
    const void* m_submodelPictureSource = nullptr; // the pixel block m_submodelPicture was made from
    bool m_cameFromMain = false;
    bool m_userActed = false;
    bool m_left = false;
};

} // namespace screens
