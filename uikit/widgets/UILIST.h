#pragma once
// A list: entries (text and data) shown in a fixed number of rows (UILISTITEM, ids 10000 + row),
// a current entry, and, with a scroll-bar width, the scroll parts at its right edge (up arrow
// 10030, down arrow 10031, position indicator 10032). Scrolls by arrows and page areas (with
// auto-repeat), by dragging the thumb, and from code. Events to the owner: 2 (a row pressed),
// 6 (a row clicked), 22 (one step scrolled while an entry is current), 21 (end reached, when
// end notification is on); the list events carry the list's container id and the list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UILISTITEM.h"
#include "uikit/widgets/UILIST_SCROLL_POS.h"
#include "uikit/widgets/UI_SCROLL.h"

class XBMP;

class UILIST : public UICC, public UI_SCROLL {
  public:
    static constexpr int kNarrowListWidth = 235;
    struct Images {
        int background = 52, backgroundWide = 53; // below / from 235 pixels wide
        int up = 46, down = 47;                   // arrows
        int upMore = 48, downMore = 49;           // arrows while there is more that way
    };

    UILIST();
    ~UILIST() override;

    // Rebuilds the rows: row r at (left, top + r × (rowHeight + rowGap)), rowHeight high, labels
    // with the given alignment and a margin of 4; then the scroll parts when a bar width is set.
    void Layout(int rows, int left, int top, int width, int rowHeight, int rowGap, int align);
    void SetScrollBarWidth(int width) { m_barWidth = width; }
    void SetImages(const Images& images) { m_images = images; }
    void SetEndNotify(bool on) { m_endNotify = on; }
    // Row colours chosen by the screen; until then they follow the list's background (light text
    // on a dark background, dark text on a light one).
    void SetRowColours(uint32_t text, uint32_t currentBack, uint32_t pressedBack);
    // Rows the scroll bar stands for when more will be loaded than are present (0: the entries).
    void SetTotalRows(int rows) { m_totalRows = rows; }

    // Entries.
    void ResetItems();
    int AddItem(std::string_view text, intptr_t data = 0);
    int ItemCount() const { return static_cast<int>(m_entries.size()); }
    const std::string& ItemText(int index) const;
    intptr_t ItemData(int index) const;
    int Current() const { return m_current; }
    void SetCurrent(int index); // −1: none; scrolls the entry into view
    int TopIndex() const { return m_top; }
    int ScrollBy(int rows); // rows moved (negative: up)
    int Rows() const { return m_rows; }
    intptr_t RowData(int row) const; // the data of the entry shown in that row
    const XRECT& ListRect() const { return m_listRect; }

    // UICC.
    void RemoveAll() override;
    void DrawAll(XDC& dc) override;
    void RedrawDirty() override;
    int MouseDown(int x, int y) override;
    int MouseUp(int x, int y) override;
    std::unique_ptr<UIBTN> CreateItem() override;
    int ContainerKind() const override { return kList; }
    // 14: pointer moves while held (thumb dragging, repeat tracking) → handled.
    virtual int MouseMove(int x, int y);

    // UI_SCROLL.
    int ScrollTotal() const override;
    int ScrollVisible() const override { return m_rows; }
    int ScrollTop() const override { return m_top; }

    UIBTN* UpArrow() const { return m_up.get(); }
    UIBTN* DownArrow() const { return m_down.get(); }
    UILIST_SCROLL_POS* PositionIndicator() const { return m_pos.get(); }
    bool IsDirty() const { return m_dirty || AnyDirty(); }

  protected:
    void OnRepeatStep(int part) override;

  private:
    void RefreshRows();
    void CreateScrollParts();
    void Step(int delta);
    void ThumbTo(int y, bool final);
    void NotifyList(int event);
    void DrawBackground(XDC& dc);
    void DrawScrollParts(XDC& dc);
    void ApplyRowColours(uint32_t text, uint32_t currentBack, uint32_t pressedBack);
    void FollowBackground(const XDC& dc);
    int PressRow(int x, int y);

    struct Entry {
        std::string text;
        intptr_t data = 0;
    };
    std::vector<Entry> m_entries;
    std::vector<intptr_t> m_rowData; // rows + 2 entries
    int m_rows = 0;
    int m_top = 0;
    int m_current = -1;
    int m_totalRows = 0;
    int m_barWidth = 0;
    bool m_endNotify = false;
    bool m_dirty = true;
    bool m_coloursChosen = false;
    XRECT m_listRect;
    Images m_images;
    uint32_t m_rowText = 0xFFFFFFFF;
    uint32_t m_currentBack = 0x6035FFC4;
    uint32_t m_pressedBack = 0x9035FFC4;
    std::unique_ptr<XBMP> m_background;
    std::unique_ptr<UIBTN> m_up, m_down;
    std::unique_ptr<UILIST_SCROLL_POS> m_pos;
};

// Draws "Loading..." in the middle half of the screen and presents it at once.
void UI_DrawLoadingNotice();
