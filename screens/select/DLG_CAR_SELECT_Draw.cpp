// DLG_CAR_SELECT's painting: frame, lists, the vehicle's picture, the hints, buttons, version.
#include <algorithm>

#include "screens/CommonSkin.h"
#include "screens/ScreenFrame.h"
#include "screens/select/DLG_CAR_SELECT.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"

namespace screens {
namespace {

constexpr int kPictureX = 64, kPictureY = 220;
constexpr XRECT kVehicleHint{kPictureX, 382, kPictureX + 296, 400};
constexpr XRECT kNotCorrectHint{388, 441, 900, 461};
// Starts at 461, exactly where kNotCorrectHint ends, so the two lines stack without overlapping.
constexpr XRECT kRegisterHintBelow{388, 461, 900, 481};
// Used when the warning line is absent: the hint moves up to about that line's place, leaving no
// gap.
constexpr XRECT kRegisterHintAlone{388, 440, 900, 460};

} // namespace

// The frame comes first because the rest is painted over it.
void DLG_CAR_SELECT::OnPaint(XDC& dc) {
    DrawScreenFrame(dc, TitleBand::Start, Body::Selection);
    m_modelList.DrawAll(dc);
    m_submodelList.DrawAll(dc);
    DrawPicture(dc);
    DrawHints(dc);
    m_buttons.DrawAll(dc);
    DrawVersionText(dc);
}

// The submodel's own picture when it has one, else the skin's picture for the model row's text.
void DLG_CAR_SELECT::DrawPicture(XDC& dc) {
    const workflow::ModelEntry* model = m_lists.SelectedModel();
    // With no model selected there is neither a submodel picture nor a row text to look up, so the
    // area stays as the frame left it.
    if (model == nullptr)
        return;
    const workflow::SubmodelEntry* submodel = m_lists.PictureSubmodel();
    if (submodel != nullptr && submodel->image.HasPixels()) {
        // The address of the pixel data serves as the picture's identity. SetImage runs when that
        // address changes, not on each repaint.
        if (m_submodelPictureSource != submodel->image.pixels.get()) {
            m_submodelPicture.SetImage(submodel->image);
            m_submodelPictureSource = submodel->image.pixels.get();
        }
        DrawVehiclePicture(dc, m_submodelPicture);
        return;
    }
    if (XBMP* picture = app::VehiclePicture(BuiltInVehiclePicture(m_lists.ModelTexts()[m_lists.ModelRow()])))
        picture->Draw(dc, kPictureX, kPictureY);
}

void DLG_CAR_SELECT::DrawHints(XDC& dc) {
    // The question about the vehicle makes sense once a submodel row is chosen; a row below 0
    // means none is. With no removable drive counted, the missing medium is reported instead.
    if (m_lists.SubmodelRow() >= 0) {
        dc.SetFontHeight(15);
        dc.SetTextColor(theme::kVehicleHint);
        dc.DrawText(m_watch.Count() > 0 ? "* 보유하신 차량이 맞습니까?"
                                        : "* 이동식 저장매체가 인식되지 않습니다.",
                    -1, kVehicleHint, XDT_VCENTER);
    }
    dc.SetFontHeight(18);
    dc.SetTextColor(theme::kRecordHint);
    if (m_lists.RecordValid()) {
        dc.DrawText("* 이동식 저장매체에 차량 정보를 등록합니다.", -1, kRegisterHintAlone, XDT_VCENTER);
        return;
    }
    dc.DrawText("* 이동식 저장매체의 차량 정보가 정확하지 않습니다.", -1, kNotCorrectHint, XDT_VCENTER);
    dc.DrawText("* 이동식 저장매체에 차량 정보를 등록합니다.", -1, kRegisterHintBelow, XDT_VCENTER);
}

} // namespace screens
