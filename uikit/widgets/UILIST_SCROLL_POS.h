#pragma once
// The scroll-position indicator between a list's arrows: the track and the thumb.
#include "uikit/widgets/UIBTN.h"

class UI_SCROLL;

class UILIST_SCROLL_POS : public UIBTN {
  public:
    static constexpr uint32_t kTrackColour = 0x40FFFFFF;
    static constexpr uint32_t kThumbColour = 0xC8FAFAFA;

    explicit UILIST_SCROLL_POS(const UI_SCROLL& scroll) : m_scroll(scroll) {}
    void Draw(XDC& dc) override;
    void SetColours(uint32_t track, uint32_t thumb) {
        m_track = track;
        m_thumb = thumb;
    }

  private:
    const UI_SCROLL& m_scroll;
    uint32_t m_track = kTrackColour;
    uint32_t m_thumb = kThumbColour;
};
