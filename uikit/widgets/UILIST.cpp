/*
 * Shows a long list of entries through a fixed set of row buttons. Layout builds the rows and, if
 * there is a bar width, the scroll parts; the entries live apart from them and survive a new
 * layout. m_top is the entry shown in the first row, and RefreshRows copies the entries from there
 * into the rows. Code that changes the entries, m_top or m_current has to call it afterwards.
 * Arrow and page steps end in ScrollBy, which keeps m_top in range.
 */
#include "uikit/widgets/UILIST.h"

#include <algorithm>

#include "uikit/draw/XBMP.h"
#include "uikit/widgets/UiPointer.h"

namespace {
constexpr int kRowMargin = 4;
// Gives ItemText something lasting to return by reference when the index has no entry.
const std::string kEmpty;
} // namespace

UILIST::UILIST() = default;

// The repeat is stopped first, while the rows and scroll parts still exist.
UILIST::~UILIST() {
    StopRepeat();
}

// RefreshRows casts each row to UILISTITEM without a check, so an override must return that type
// or one derived from it.
std::unique_ptr<UIBTN> UILIST::CreateItem() {
    return std::make_unique<UILISTITEM>();
}

void UILIST::SetRowColours(uint32_t text, uint32_t currentBack, uint32_t pressedBack) {
    // Records that the colours were set from outside. Layout calls ApplyRowColours directly and so
    // leaves this mark alone.
    m_coloursChosen = true;
    ApplyRowColours(text, currentBack, pressedBack);
}

void UILIST::ApplyRowColours(uint32_t text, uint32_t currentBack, uint32_t pressedBack) {
    // The colours are stored as well as applied, because Layout replaces the rows and needs them
    // again.
    m_rowText = text;
    m_currentBack = currentBack;
    m_pressedBack = pressedBack;
    for (int i = 0; i < Count(); ++i) {
        UIBTN* row = Item(i);
        row->SetTextColourAll(text);
        row->SetBackColour(1, currentBack);
        row->SetBackColour(2, pressedBack);
    }
    m_dirty = true;
}

// Removes the rows and scroll parts but keeps the entries, the current entry and m_top.
void UILIST::RemoveAll() {
    StopRepeat();
    m_heldPart = kNone;
    UICC::RemoveAll();
    m_up.reset();
    m_down.reset();
    m_pos.reset();
    m_bar = XRECT{};
    m_dirty = true;
}

void UILIST::Layout(int rows, int left, int top, int width, int rowHeight, int rowGap, int align) {
    RemoveAll();
    rows = std::max(0, rows);
    // There are two slots more than rows. RefreshRows rewrites only the row slots, so the two
    // extra keep their values across a layout with the same row count.
    if (rows != m_rows || m_rowData.size() != static_cast<size_t>(rows) + 2) {
        m_rowData.assign(static_cast<size_t>(rows) + 2, 0);
    }
    m_rows = rows;
    // Gaps lie only between rows: five rows of 20 with a gap of 2 make 108.
    int height = rows > 0 ? rows * rowHeight + (rows - 1) * rowGap : 0;
    m_listRect = XRECT{left, top, left + width, top + height};
    int rowWidth = width - std::max(0, m_barWidth);
    for (int r = 0; r < rows; ++r) {
        int index = AddAt(kListItemIdBase + r, 0, UI_VISIBLE | UI_ENABLED, left,
                          top + r * (rowHeight + rowGap), rowWidth, rowHeight);
        SetAlign(index, align, kRowMargin);
    }
    ApplyRowColours(m_rowText, m_currentBack, m_pressedBack);
    if (m_barWidth > 0) {
        CreateScrollParts();
    }
    // More rows can lower the highest allowed top, so it is limited again before the rows are
    // filled.
    m_top = std::min(m_top, MaxTop());
    RefreshRows();
}

// The scroll parts are held outside m_items, so Count and the row loops see nothing but rows.
void UILIST::CreateScrollParts() {
    m_bar = XRECT{m_listRect.right - m_barWidth, m_listRect.top, m_listRect.right, m_listRect.bottom};
    auto makeArrow = [this](int id, const XRECT& r, int image) {
        auto arrow = std::make_unique<UIBTN>();
        arrow->Init(m_owner, id, UI_VISIBLE | UI_ENABLED | UI_DIRTY, r, -1, 0, 0);
        arrow->SetContainer(this);
        arrow->SetImage(image, r.Width(), r.Height());
        return arrow;
    };
    m_up = makeArrow(kListUpArrowId, UpRect(), m_images.up);
    m_down = makeArrow(kListDownArrowId, DownRect(), m_images.down);
    m_pos = std::make_unique<UILIST_SCROLL_POS>(*this);
    m_pos->Init(m_owner, kListScrollPosId, UI_VISIBLE | UI_ENABLED | UI_DIRTY, TrackRect(), -1, 0, 0);
}

void UILIST::ResetItems() {
    m_entries.clear();
    m_top = 0;
    m_current = -1;
    m_totalRows = 0;
    RefreshRows();
}

int UILIST::AddItem(std::string_view text, intptr_t data) {
    m_entries.push_back(Entry{std::string(text), data});
    RefreshRows();
    return ItemCount() - 1;
}

const std::string& UILIST::ItemText(int index) const {
    return index >= 0 && index < ItemCount() ? m_entries[static_cast<size_t>(index)].text : kEmpty;
}

intptr_t UILIST::ItemData(int index) const {
    return index >= 0 && index < ItemCount() ? m_entries[static_cast<size_t>(index)].data : 0;
}

// Takes a row on screen, not an entry index; the two extra slots are readable too.
intptr_t UILIST::RowData(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_rowData.size() ? m_rowData[static_cast<size_t>(row)] : 0;
}

int UILIST::ScrollTotal() const {
    return std::max(m_totalRows, ItemCount());
}

// An index outside the list clears the current entry without scrolling. Otherwise the list scrolls
// just far enough: with five rows and top 0, entry 7 moves the top to 3.
void UILIST::SetCurrent(int index) {
    int next = index >= 0 && index < ItemCount() ? index : -1;
    if (next >= 0) {
        if (next < m_top) {
            m_top = next;
        } else if (next >= m_top + m_rows) {
            m_top = std::min(next - m_rows + 1, MaxTop());
        }
    }
    m_current = next;
    RefreshRows();
}

int UILIST::ScrollBy(int rows) {
    // With 8 entries and 5 rows the top stops at 3, so from 2 a step of 5 moves 1. The inner max
    // keeps the upper bound from falling below 0 when there are fewer entries than rows, as clamp
    // requires.
    int next = std::clamp(m_top + rows, 0, std::max(0, std::min(MaxTop(), ItemCount() - m_rows)));
    int moved = next - m_top;
    if (moved != 0) {
        m_top = next;
        RefreshRows();
    }
    return moved;
}

// With five rows, top 3 and 6 entries, the first three rows show entries 3 to 5. The other two are
// hidden and get entry −1.
void UILIST::RefreshRows() {
    for (int r = 0; r < Count(); ++r) {
        auto* row = static_cast<UILISTITEM*>(Item(r));
        int entry = m_top + r;
        bool present = entry < ItemCount();
        row->SetEntry(present ? entry : -1);
        row->SetLabel(present ? std::string_view(m_entries[static_cast<size_t>(entry)].text)
                              : std::string_view());
        row->SetFlags(UI_VISIBLE, present);
        row->SetFlags(UI_CHECKED, present && entry == m_current);
        if (static_cast<size_t>(r) < m_rowData.size()) {
            m_rowData[static_cast<size_t>(r)] = present ? m_entries[static_cast<size_t>(entry)].data : 0;
        }
    }
    if (m_pos != nullptr) {
        m_pos->SetFlags(UI_DIRTY, true);
    }
    m_dirty = true;
}

void UILIST::NotifyList(int event) {
    if (m_owner != nullptr) {
        m_owner->OnEvent(m_containerId, event, this);
    }
}

// One arrow step (a line) or one page; 22 for a step with an entry current, 21 at the end.
void UILIST::Step(int delta) {
    // At either limit nothing moves and no event is sent.
    if (ScrollBy(delta) == 0) {
        return;
    }
    // Worked out before the first event, since the owner may change the list while handling it.
    bool atEnd = delta > 0 && m_top >= MaxTop();
    if (m_current >= 0) {
        NotifyList(UI_EVT_LIST_STEP);
    }
    if (atEnd && m_endNotify) {
        NotifyList(UI_EVT_LIST_END);
    }
}

void UILIST::OnRepeatStep(int part) {
    switch (part) {
    case kUpArrow:
        Step(-1);
        break;
    case kDownArrow:
        Step(1);
        break;
    case kPageUp:
        // Pages scroll without events, whereas the arrows go through Step and may send them.
        ScrollBy(-m_rows);
        break;
    case kPageDown:
        ScrollBy(m_rows);
        break;
    default:
        break;
    }
    RedrawDirty();
}
