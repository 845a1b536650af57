#pragma once
// The light-weight widget: a rectangle on the screen buffer with flags, an identifier and the
// view that receives its events. Not a window. Any flag change marks it dirty; the owner redraws
// dirty widgets after each input event.
#include <cstdint>

#include "uikit/widgets/UiEventSink.h"
#include "uikit/widgets/UiWidgetDefs.h"

class UIBASE {
  public:
    UIBASE() = default;
    virtual ~UIBASE() = default;
    UIBASE(const UIBASE&) = delete;
    UIBASE& operator=(const UIBASE&) = delete;

    // A negative smallA becomes 2.
    virtual void Init(UiEventSink* owner, int id, uint32_t flags, const XRECT& rect, int smallA, int style,
                      int extra);
    virtual void Move(int dx, int dy);
    // Sets or clears bits; a real change also sets UI_DIRTY (unless the bits are exactly
    // UI_DIRTY). Returns the new flags.
    virtual uint32_t SetFlags(uint32_t bits, bool on);
    virtual int NotifyAs(int id, int event, void* param);
    virtual int Notify(int event, void* param);
    virtual int HitTest(int x, int y) const;

    int Id() const { return m_id; }
    void SetId(int id) { m_id = id; }
    uint32_t Flags() const { return m_flags; }
    bool Has(uint32_t bits) const { return (m_flags & bits) == bits; }
    bool IsVisible() const { return Has(UI_VISIBLE); }
    bool IsEnabled() const { return Has(UI_ENABLED); }
    bool IsDirty() const { return Has(UI_DIRTY); }
    const XRECT& Rect() const { return m_rect; }
    void SetRect(const XRECT& rect);
    int Style() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    int Extra() const { return m_extra; }
    void SetExtra(int extra) { m_extra = extra; }
    UiEventSink* Owner() const { return m_owner; }
    void SetOwner(UiEventSink* owner) { m_owner = owner; }
    // The two small integers; which = 0 or 1.
    int Small(int which) const { return m_small[which & 1]; }
    void SetSmall(int which, int value) { m_small[which & 1] = value; }

  protected:
    int m_id = 0;
    uint32_t m_flags = 0;
    XRECT m_rect;
    int m_style = 0;
    int m_extra = 0;
    UiEventSink* m_owner = nullptr;
    int m_small[2] = {2, 2};
};
