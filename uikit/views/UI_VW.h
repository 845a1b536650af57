#pragma once
// A view: one screen or popup of the skinned interface. Views are not windows: the main window
// forwards paint, pointer, keyboard and timer input to the toolkit's current view (UiViewInput.h),
// and the view draws itself into the XDC it is given. The registry functions are in UiViews.h; a
// view's constructor, destructor and Destroy stand with the registry in UiViews.cpp, because a view
// enters and leaves the registry with its life.
#include <cstdint>

#include "uikit/draw/XTypes.h"
#include "uikit/widgets/UiEventSink.h"

class XDC;

class UI_VW : public UiEventSink {
  public:
    static constexpr uint32_t kShown = 0x4;
    static constexpr int kMessageViewId = 108; // a view that paints in a window of its own

    struct ModalRun; // a modal loop's record (UiViewAccess.h)

    explicit UI_VW(int id = 0);
    virtual ~UI_VW();
    UI_VW(const UI_VW&) = delete;
    UI_VW& operator=(const UI_VW&) = delete;

    // 1. Gives the view back: a view adopted by the toolkit (UI_Adopt) is deleted once the input
    // or paint that closed it has returned; any other view is left to its owner.
    virtual void Destroy();
    virtual int OnShow() { return 1; }
    virtual void Redraw() {}
    virtual void OnHide() = 0;
    virtual void OnPaint(XDC& /*dc*/) {}
    virtual void OnChildResult(int /*childId*/, UI_VW* /*child*/, int /*result*/) {}
    int OnEvent(int /*widgetId*/, int /*event*/, void* /*param*/) override { return 0; }
    virtual void OnTick() {}
    virtual int OnMouseWheel(int /*delta*/, int /*x*/, int /*y*/, int /*buttons*/) { return 1; }
    virtual int OnMouseDown(int /*x*/, int /*y*/, int /*buttons*/) { return 0; }
    virtual int OnMouseUp(int /*x*/, int /*y*/, int /*buttons*/) { return 0; }
    virtual int OnMouseMove(int /*x*/, int /*y*/, int /*buttons*/) { return 0; }
    virtual int OnChar(int /*code*/) { return 0; }
    virtual int OnKeyDown(int /*key*/) { return 0; }
    virtual int OnKeyUp(int /*key*/) { return 0; }
    virtual void OnNotify(int /*code*/) {}
    virtual void OnActivate() {}

    int Id() const { return m_id; }
    int Slot() const { return m_slot; }
    UI_VW* Parent() const { return m_parent; }
    void SetParent(UI_VW* parent) { m_parent = parent; }
    uint32_t ViewFlags() const { return m_viewFlags; }
    bool IsShown() const { return (m_viewFlags & kShown) != 0; }
    int ModalResult() const { return m_modalResult; }
    bool IsModalRunning() const { return m_modalRunning; }
    // The area the view covers (popups); screens cover the whole buffer.
    const XRECT& Rect() const { return m_rect; }
    void SetRect(const XRECT& rect) { m_rect = rect; }
    // An overlay is drawn over its parent: painting it paints the parent first.
    bool IsOverlay() const { return m_overlay; }
    void SetOverlay(bool on) { m_overlay = on; }

  private:
    friend struct UiViewAccess;

    int m_id = 0;
    int m_slot = -1;
    UI_VW* m_parent = nullptr;
    uint32_t m_viewFlags = 0;
    int m_modalResult = 0;
    bool m_modalRunning = false;
    ModalRun* m_modalRun = nullptr; // the loop waiting for this view, on UI_DoModal's stack
    XRECT m_rect;
    bool m_overlay = false;
};
