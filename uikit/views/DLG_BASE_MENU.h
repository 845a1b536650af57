#pragma once
// The menu screen base: the screen's container plus two more (both start disabled) holding
// menu item buttons 3000 + index laid out in rows inside a layout rectangle taken from the
// toolkit-wide default. The program never fills a menu; this is the plain form.
#include <string>
#include <vector>

#include "uikit/views/DLG_BASE.h"

// The toolkit-wide default layout rectangle of menu screens.
void UI_SetDefaultMenuRect(const XRECT& rect);
XRECT UI_DefaultMenuRect();

class DLG_BASE_MENU : public DLG_BASE {
  public:
    static constexpr int kMenuViewId = 103;
    static constexpr int kFirstItemId = 3000;
    static constexpr int kRowHeight = 60;

    explicit DLG_BASE_MENU(int id = kMenuViewId) : DLG_BASE(id) {}

    int OnShow() override;
    void Redraw() override; // the rebuild
    void OnPaint(XDC& dc) override;
    int OnEvent(int widgetId, int event, void* param) override;
    int OnMouseDown(int x, int y, int buttons) override;
    int OnMouseUp(int x, int y, int buttons) override;
    int OnKeyDown(int) override { return 0; }
    int OnKeyUp(int) override { return 0; }

    // 24–31, called by the rebuild in the order 31, 30, 29, (clear), 26, 25, 27, 24, then 20.
    virtual void OnMenuBuilt() {}
    virtual void AddMenuItems() {}
    virtual void BeforeMenuLayout() {}
    virtual void LayoutMenuItems();
    virtual int OnMenuItem(int /*index*/) { return 1; }
    virtual void TakeDefaultLayout() { m_layout = UI_DefaultMenuRect(); }
    virtual void LoadMenuImages() {}
    virtual void PrepareMenu() {}

    void SetMenuItems(std::vector<std::string> captions) { m_captions = std::move(captions); }
    int MenuItemCount() const { return static_cast<int>(m_captions.size()); }
    UICC& MenuButtons() { return m_menu; }
    UICC& ExtraButtons() { return m_extra; }
    const XRECT& Layout() const { return m_layout; }

  protected:
    UICC m_menu;
    UICC m_extra;
    std::vector<std::string> m_captions;
    int m_frameOrigin = 1;
    int m_spacing = 3;
    XRECT m_layout;
};
