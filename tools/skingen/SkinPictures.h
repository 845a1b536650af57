#pragma once
// The pictures of the default skin, one paint function each. Sizes are those the screens place
// them at; see SkinCatalogue.cpp for their pack numbers.
#include "uikit/draw/XDC.h"

namespace skin {

void PaintTopBand(XDC& dc);              // 900 × 28
void PaintTitleBand(XDC& dc, int which); // 900 × 134; 0 start, 1 selection/update, 2 finish
void PaintBottomBand(XDC& dc);           // 900 × 57
void PaintBodyStart(XDC& dc);            // 900 × 381 each
void PaintBodySelect(XDC& dc);
void PaintBodyUpdate(XDC& dc);
void PaintBodyFinish(XDC& dc, bool copied);
void PaintBodyFinishFailed(XDC& dc);

void PaintVehicle(XDC& dc, int kind);                             // 290 × 150
void PaintSpinnerStrip(XDC& dc, int frame, int frames, int size); // one frame at (frame × size, 0)
void PaintWaitPopup(XDC& dc, int w, int h);
void PaintMessageBox(XDC& dc, int w, int h);
void PaintCheckBox(XDC& dc, int cell, int size);
void PaintScrollArrow(XDC& dc, bool up, bool more, int size);
void PaintScrollPart(XDC& dc, bool thumb, int w, int h);
void PaintListBackground(XDC& dc, int w, int h, int rows);

} // namespace skin
