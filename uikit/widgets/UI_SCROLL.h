#pragma once
// The scroll controller of a list: the geometry of the bar (arrows, track, thumb, page areas),
// hit-testing its parts and the auto-repeat timer 12010 (first tick after 300 ms, then every
// 100 ms) that keeps an arrow or page area scrolling while it is held.
#include <cstdint>

#include "uikit/widgets/UiWidgetDefs.h"

class UI_SCROLL {
  public:
    enum Part { kNone = 0, kUpArrow = 1, kDownArrow = 2, kThumb = 3, kPageUp = 4, kPageDown = 5, kTrack = 6 };

    UI_SCROLL() = default;
    virtual ~UI_SCROLL();
    UI_SCROLL(const UI_SCROLL&) = delete;
    UI_SCROLL& operator=(const UI_SCROLL&) = delete;

    // The bar: arrows as squares of the bar's width at both ends, the track between them.
    void SetBar(const XRECT& bar) { m_bar = bar; }
    const XRECT& Bar() const { return m_bar; }
    bool HasBar() const { return m_bar.Width() > 0 && m_bar.Height() > 0; }
    XRECT UpRect() const;
    XRECT DownRect() const;
    XRECT TrackRect() const;
    XRECT ThumbRect() const;

    // What the bar shows: total rows, rows that fit, first row shown.
    virtual int ScrollTotal() const = 0;
    virtual int ScrollVisible() const = 0;
    virtual int ScrollTop() const = 0;
    int MaxTop() const;
    bool NeedsScroll() const { return ScrollTotal() > ScrollVisible(); }

    // The part under the point (Part), kNone outside the bar or when nothing needs scrolling.
    int HitPart(int x, int y) const;
    // The row the track position y stands for: (y − track top) / track height × total rows.
    int RowAtTrackY(int y) const;

    bool IsRepeating() const { return m_repeating; }
    int HeldPart() const { return m_heldPart; }

  protected:
    void StartRepeat(int part);
    void StopRepeat();
    // Called by each repeat tick while a part is held; the timer is already re-armed at 100 ms.
    virtual void OnRepeatStep(int part) = 0;

    XRECT m_bar;
    int m_heldPart = kNone;
    int m_lastX = 0, m_lastY = 0; // last pointer position while a part is held

  private:
    void OnRepeatTimer();

    bool m_repeating = false;
};
