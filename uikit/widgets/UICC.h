#pragma once
// The button container: creates and keeps its buttons, hit-tests them, tracks the pressed one,
// redraws the changed ones and reports presses (7) and clicks (6) to the owner view.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uikit/widgets/UIBTN.h"

class XDC;

class UICC {
  public:
    enum Kind { kButtons = 0, kList = 1 };
    enum LinkMode { kLinkByIndex = 0, kLinkById = 1 };

    UICC() = default;
    virtual ~UICC();
    UICC(const UICC&) = delete;
    UICC& operator=(const UICC&) = delete;

    // Owner view, container identifier and toggle-group mode (every new button gets UI_TOGGLE).
    void Attach(UiEventSink* owner, int containerId = 0, bool toggleGroup = false);

    // 1–13. image is a pack image number (0: none), cut into cells of the button's size. parent,
    // when given, is an item of this container that the new button is attached to.
    virtual int Add(int id, int image, uint32_t flags, const XRECT& rect, UIBTN* parent = nullptr,
                    int extra = 0);
    virtual int AddAt(int id, int image, uint32_t flags, int x, int y, int w, int h, UIBTN* parent = nullptr,
                      int extra = 0);
    virtual void RemoveAll();
    virtual int ClickPressed();
    virtual void SetEnabled(bool on);
    virtual void DrawAll(XDC& dc);
    virtual void RedrawDirty();
    virtual int MouseDown(int x, int y);
    virtual int MouseUp(int x, int y);
    virtual int SelectById(int id); // −1 clears the selection
    virtual int ClickById(int id);
    virtual std::unique_ptr<UIBTN> CreateItem();
    virtual int ContainerKind() const { return kButtons; }

    // Items.
    int Count() const { return static_cast<int>(m_items.size()); }
    UIBTN* Item(int index) const;
    int FindById(int id) const; // index or −1
    UIBTN* ItemById(int id) const;
    int PressedIndex() const;       // the first item with UI_PRESSED, or −1
    int ItemAt(int x, int y) const; // first visible and enabled item under the point, or −1

    // Setters by index: each returns the index, or −1 when it is out of range.
    int SetLabel(int index, std::string_view text);
    int SetAlign(int index, int flags, int margin);
    int SetTextColour(int index, int state, uint32_t colour); // state −1: every state
    int SetOutline(int index, int state, bool on, uint32_t colour);
    int SetImage(int index, int packNumber, int cellW = 0, int cellH = 0);
    int SetCell(int index, int state, int cell);
    int SetSecondImage(int index, int packNumber, int cellW = 0, int cellH = 0);
    int SetImageOffset(int index, int dx, int dy);
    int SetTextOffset(int index, int dx, int dy);
    int SetBackColour(int index, int state, uint32_t colour);
    int SetGradient(int index, uint32_t from, uint32_t to, int rampStart, int rampEnd);
    int SetFontHeight(int index, int height);
    int SetFlags(int index, uint32_t bits, bool on);
    int SetRect(int index, const XRECT& rect);
    // The same for every item.
    void SetTextColourAll(uint32_t colour);
    void SetFontHeightAll(int height);
    void SetFlagsAll(uint32_t bits, bool on);

    // Modes.
    void SetRadio(bool on) { m_radio = on; }
    bool IsRadio() const { return m_radio; }
    bool IsEnabled() const { return m_enabled; }
    bool IsToggleGroup() const { return m_toggleGroup; }
    void SetLink(UICC* other, int mode) {
        m_link = other;
        m_linkMode = mode;
    }
    UiEventSink* Owner() const { return m_owner; }
    int ContainerId() const { return m_containerId; }
    bool HoldsPointer() const;
    bool AnyDirty() const;

  protected:
    UIBTN* LinkedCounterpart(int index) const;
    void ClearPressedAll();

    UiEventSink* m_owner = nullptr;
    int m_containerId = 0;
    bool m_radio = false;
    bool m_enabled = true;
    bool m_toggleGroup = false;
    std::vector<std::unique_ptr<UIBTN>> m_items;
    UICC* m_link = nullptr;
    int m_linkMode = kLinkByIndex;
};
