/*
 * Keeps a set of buttons and turns mouse input into events for their owner. A press marks the
 * button and makes this container the pointer holder; the release then acts only if it still is,
 * and sends a click when it lands on the same button. The items' pressed flags are the sole record
 * of what is pressed or, in radio mode, selected. Painting runs either over everything or over
 * dirty items, with a linked container's matching button redrawn alongside.
 */
#include "uikit/widgets/UICC.h"

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UiPointer.h"

namespace {
// Capacity grows in steps of ten: a full container of 10 reserves room for 20.
constexpr size_t kGrowth = 10;
}

// The pointer holder is a plain pointer to the container, so it has to be released before this
// object goes.
UICC::~UICC() {
    UI_ReleasePointerHolder(this);
}

// Existing items get the new owner, but the toggle mode affects only buttons added afterwards.
void UICC::Attach(UiEventSink* owner, int containerId, bool toggleGroup) {
    m_owner = owner;
    m_containerId = containerId;
    m_toggleGroup = toggleGroup;
    for (auto& item : m_items) {
        item->SetOwner(owner);
    }
}

std::unique_ptr<UIBTN> UICC::CreateItem() {
    return std::make_unique<UIBTN>();
}

// Returns the new index, or −1 when CreateItem gives nothing. CreateItem is virtual, so a derived
// container decides which button type is built here.
int UICC::Add(int id, int image, uint32_t flags, const XRECT& rect, UIBTN* parent, int extra) {
    std::unique_ptr<UIBTN> item = CreateItem();
    if (item == nullptr) {
        return -1;
    }
    if (m_toggleGroup) {
        flags |= UI_TOGGLE;
    }
    // Init comes before SetImage because a cell size of 0 refers to the button's size. The dirty
    // bit makes the first RedrawDirty paint the new button if it is visible.
    item->Init(m_owner, id, flags | UI_DIRTY, rect, -1, 0, extra);
    item->SetContainer(this);
    item->SetImage(image);
    if (parent != nullptr) {
        // The parent holds only a plain pointer and m_items owns the child. The button stays at
        // its address when the vector grows.
        parent->AttachChild(item.get(), false);
    }
    if (m_items.size() == m_items.capacity()) {
        m_items.reserve(m_items.size() + kGrowth);
    }
    m_items.push_back(std::move(item));
    return static_cast<int>(m_items.size()) - 1;
}

int UICC::AddAt(int id, int image, uint32_t flags, int x, int y, int w, int h, UIBTN* parent, int extra) {
    return Add(id, image, flags, UI_MakeRect(x, y, w, h), parent, extra);
}

// Destroys every button, so pointers and indices obtained earlier must not be used afterwards.
void UICC::RemoveAll() {
    UI_ReleasePointerHolder(this);
    m_items.clear();
}

// Returning null for a bad index lets callers pass on the −1 of FindById, PressedIndex or ItemAt
// unchecked.
UIBTN* UICC::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)].get();
}

// With duplicate identifiers the lowest index wins.
int UICC::FindById(int id) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)]->Id() == id) {
            return i;
        }
    }
    return -1;
}

UIBTN* UICC::ItemById(int id) const {
    return Item(FindById(id));
}

int UICC::PressedIndex() const {
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)]->Has(UI_PRESSED)) {
            return i;
        }
    }
    return -1;
}

// Where items overlap, the one added first gets the hit.
int UICC::ItemAt(int x, int y) const {
    for (int i = 0; i < Count(); ++i) {
        const UIBTN& item = *m_items[static_cast<size_t>(i)];
        if (item.IsVisible() && item.IsEnabled() && item.HitTest(x, y) != 0) {
            return i;
        }
    }
    return -1;
}

bool UICC::HoldsPointer() const {
    return UI_PointerHolder() == this;
}

bool UICC::AnyDirty() const {
    for (const auto& item : m_items) {
        if (item->IsDirty()) {
            return true;
        }
    }
    return false;
}

void UICC::ClearPressedAll() {
    for (auto& item : m_items) {
        item->SetFlags(UI_PRESSED, false);
    }
}

int UICC::ClickPressed() {
    UIBTN* item = Item(PressedIndex());
    return item != nullptr ? item->Notify(UI_EVT_CLICK, this) : 0;
}

// MouseDown is the one input method here that tests this, so a press already held can still be
// released and ClickById still works.
void UICC::SetEnabled(bool on) {
    m_enabled = on;
}

void UICC::DrawAll(XDC& dc) {
    for (auto& item : m_items) {
        // Attached children are drawn by their parent button.
        bool attached = false;
        // Drawing an attached child here as well would paint it twice. The search goes through all
        // items' children for each item, so its cost grows quickly with the count.
        for (auto& other : m_items) {
            for (UIBASE* child : other->Children()) {
                attached = attached || child == item.get();
            }
        }
        if (!attached && item->IsVisible()) {
            item->Draw(dc);
        }
    }
}

// In by-identifier mode the index must be valid, since the item is dereferenced. By position, a
// shorter linked container simply gives null.
UIBTN* UICC::LinkedCounterpart(int index) const {
    if (m_link == nullptr) {
        return nullptr;
    }
    return m_linkMode == kLinkById ? m_link->ItemById(Item(index)->Id()) : m_link->Item(index);
}

void UICC::RedrawDirty() {
    if (Screen_GetDC() == nullptr || !AnyDirty()) {
        return;
    }
    Screen_BeginPaint();
    XDC& dc = *Screen_GetDC();
    for (int i = 0; i < Count(); ++i) {
        UIBTN& item = *m_items[static_cast<size_t>(i)];
        // A hidden item is skipped with its dirty bit kept, so it is painted once it is shown.
        if (!item.IsVisible() || !item.IsDirty()) {
            continue;
        }
        item.Draw(dc);
        Screen_Present(item.Rect());
        // The twin is redrawn even if it is not dirty itself, which keeps the linked pair in step.
        if (UIBTN* twin = LinkedCounterpart(i); twin != nullptr && twin->IsVisible()) {
            twin->Draw(dc);
            Screen_Present(twin->Rect());
        }
    }
    Screen_EndPaint();
}

int UICC::MouseDown(int x, int y) {
    if (!m_enabled) {
        return 0;
    }
    UIBTN* item = Item(ItemAt(x, y));
    if (item == nullptr) {
        return 0;
    }
    if (m_radio) {
        ClearPressedAll();
    }
    item->SetFlags(UI_PRESSED, true);
    UI_SetPointerHolder(this);
    // Nothing after the event touches the item or this container: the owner may rebuild both.
    item->Notify(UI_EVT_PRESS, this);
    return 1;
}

int UICC::MouseUp(int x, int y) {
    if (!HoldsPointer()) {
        return 0;
    }
    // The hold is given up before any early return, so every release that gets this far ends it.
    UI_SetPointerHolder(nullptr);
    int pressed = PressedIndex();
    UIBTN* item = Item(pressed);
    if (item == nullptr) {
        return 0;
    }
    // In radio mode the pressed flag is the selection and must outlast the release.
    if (!m_radio) {
        item->SetFlags(UI_PRESSED, false);
    }
    // Moving off the button before releasing cancels the click.
    if (ItemAt(x, y) != pressed) {
        return 0;
    }
    // Toggled before the event, so the owner already reads the new state in its click handler.
    if (m_toggleGroup) {
        item->SetFlags(UI_CHECKED, !item->Has(UI_CHECKED));
    }
    item->Notify(UI_EVT_CLICK, this);
    return 1;
}

// Outside radio mode a found item is added to those already pressed, while an unknown identifier
// clears them all. No event is sent.
int UICC::SelectById(int id) {
    int index = FindById(id);
    if (m_radio || index < 0) {
        ClearPressedAll();
    }
    if (index >= 0) {
        m_items[static_cast<size_t>(index)]->SetFlags(UI_PRESSED, true);
    }
    return index;
}

// Sends the click alone: neither the pressed nor the checked flag changes, even in a toggle group.
int UICC::ClickById(int id) {
    UIBTN* item = ItemById(id);
    if (item == nullptr || !item->IsVisible() || !item->IsEnabled()) {
        return 0;
    }
    item->Notify(UI_EVT_CLICK, this);
    return 1;
}
