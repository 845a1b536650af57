#pragma once
// The extended button: a button that may answer to hit areas of its own (relative to its
// rectangle) instead of its whole rectangle. The program's screens do not create it.
#include <vector>

#include "uikit/widgets/UIBTN.h"

class UIEXBTN : public UIBTN {
  public:
    int HitTest(int x, int y) const override;
    // Adds an area in coordinates relative to the button's top-left corner.
    void AddHitArea(const XRECT& area) { m_areas.push_back(area); }
    void ClearHitAreas() { m_areas.clear(); }
    // 18: drawn after the button; nothing of its own by default.
    virtual void DrawExtra(XDC& /*dc*/) {}
    void Draw(XDC& dc) override;

  private:
    std::vector<XRECT> m_areas;
};
